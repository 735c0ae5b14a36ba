#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/variant.h"

namespace vb {

// The language's conversion functions. Numbers convert from any value that reads as one
// (texts in the regional form or with "."); a text that does not raises VbError 13, Null
// raises 94. The whole-number conversions round halves to the even number (2.5 -> 2,
// 3.5 -> 4) and raise 6 when the rounded value leaves their range.
qint16 CInt(const Variant& value);   // -32768 .. 32767
qint32 CLng(const Variant& value);   // -2147483648 .. 2147483647
quint8 CByte(const Variant& value);  // 0 .. 255
double CDbl(const Variant& value);
QString CStr(const Variant& value);
bool CBool(const Variant& value);
// A Currency value: rounded to four decimals (halves to even); 6 beyond its range.
Variant CCur(const Variant& value);

// True for values that convert to a number: numbers, Booleans, Empty and texts that read
// as a number; False for Null, dates and other texts.
bool IsNumeric(const Variant& value);
bool IsNull(const Variant& value);
// The value, or valueIfNull when it is Null (Empty when none is given).
Variant Nz(const Variant& value, const Variant& valueIfNull = Variant());
// whenTrue when the condition is True, else whenFalse; a Null condition counts as False.
Variant IIf(const Variant& condition, const Variant& whenTrue, const Variant& whenFalse);

}  // namespace vb
