/*
 * Maps error numbers to their standard texts and builds VbError from a number alone or with a
 * text. The text is kept as UTF-8 for what(), and text() turns it back into a QString.
 */
#include "platform/vb/vb_error.h"

namespace vb {

QString standardErrorText(int number) {
    switch (number) {
        case kErrInvalidProcedureCall:
            return QStringLiteral("Invalid procedure call or argument");
        case kErrOverflow:
            return QStringLiteral("Overflow");
        case kErrDivisionByZero:
            return QStringLiteral("Division by zero");
        case kErrTypeMismatch:
            return QStringLiteral("Type mismatch");
        case kErrInvalidUseOfNull:
            return QStringLiteral("Invalid use of Null");
        // Every number without a case, 9 among them, gets this generic text.
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}

VbError::VbError(int number, const QString& text)
    : std::runtime_error(text.toStdString()), number_(number) {}

VbError::VbError(int number) : VbError(number, standardErrorText(number)) {}

}  // namespace vb
