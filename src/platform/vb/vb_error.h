#pragma once

#include <QString>
#include <stdexcept>

namespace vb {

// Run-time error numbers of the original language that callers test for.
enum VbErrorNumber : int {
    kErrInvalidProcedureCall = 5,
    kErrOverflow = 6,
    kErrSubscriptOutOfRange = 9,
    kErrDivisionByZero = 11,
    kErrTypeMismatch = 13,
    kErrInvalidUseOfNull = 94,
};

// A run-time error with the number and text that the error boxes show.
class VbError : public std::runtime_error {
  public:
    VbError(int number, const QString& text);
    explicit VbError(int number);  // with the standard text of that number

    int number() const { return number_; }
    QString text() const { return QString::fromStdString(what()); }

  private:
    int number_;
};

// The standard text of a run-time error number ("Overflow", "Type mismatch", ...).
QString standardErrorText(int number);

}  // namespace vb
