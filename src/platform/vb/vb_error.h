#pragma once

#include <QString>
#include <stdexcept>

namespace vb {

// The numbers of the run-time errors that callers test for, each for one kind of fault: 5
// a call given a value it can't take, 6 a number too large for its kind, 9 an index outside
// an array or list, 11 a division by zero, 13 a value of the wrong kind (a text that reads
// as no number), 94 Null where a value is needed. An error box shows the number with the
// error's text (standardErrorText where the error brings none).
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
