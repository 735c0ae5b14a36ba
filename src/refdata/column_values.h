#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/variant.h"

namespace db {
class RowReader;
}

// How the reference load turns column values into the model's fields: a number taken
// from a column is the column's value, or for a text its leading decimal number, and is
// then converted to the field's width the way the language converts numbers.
namespace refdata {

// The number a column value stands for: Null and Empty give 0, a text its leading
// decimal number (0 when it has none), numbers, dates and Booleans their value.
double columnNumber(const vb::Variant& value);

// The same for a column of a row read: a number stored as one is taken as it is (a
// Boolean's is only ever compared with 0), without a value made for it.
double columnNumber(const db::RowReader& rows, int column);

// The nearest whole number (halves to the even neighbour) in the range of the target;
// VbError 6 (overflow) outside it.
qint16 toInteger(double value);
quint8 toByte(double value);
qint32 toLong(double value);
// A column value as a currency amount scaled by 10,000, rounded to four decimals.
qint64 toCurrencyScaled(const vb::Variant& value);

// The text of a column value; Null and Empty give "".
QString columnText(const vb::Variant& value);

// The text with leading and trailing blanks removed (blanks only, as the language's Trim).
QString trimBlanks(const QString& text);

}  // namespace refdata
