/*
 * Implements the language's conversion and test functions over Variant. The whole-number
 * conversions share roundedInRange, which rounds first and raises kErrOverflow for a NaN or an
 * out-of-range result before any cast, so each static_cast only ever sees a value its type can
 * hold. The other functions hand the work to Variant's own conversions and tests.
 */
#include "platform/vb/conversions.h"

#include <cmath>

#include "platform/vb/vb_error.h"

namespace vb {

namespace {

// The value rounded to a whole number with halves to the even one, checked against a range.
double roundedInRange(const Variant& value, double lowest, double highest) {
    // nearbyint follows the current rounding mode; under the default mode 2.5 becomes 2 and 3.5
    // becomes 4.
    double rounded = std::nearbyint(value.toDouble());
    // A NaN fails both comparisons, so without the isnan test it would pass the range check and
    // reach the cast.
    if (std::isnan(rounded) || rounded < lowest || rounded > highest)
        throw VbError(kErrOverflow);
    return rounded;
}

}  // namespace

qint16 CInt(const Variant& value) {
    return static_cast<qint16>(roundedInRange(value, -32768.0, 32767.0));
}

qint32 CLng(const Variant& value) {
    return static_cast<qint32>(roundedInRange(value, -2147483648.0, 2147483647.0));
}

quint8 CByte(const Variant& value) {
    return static_cast<quint8>(roundedInRange(value, 0.0, 255.0));
}

double CDbl(const Variant& value) {
    return value.toDouble();
}

QString CStr(const Variant& value) {
    return value.toString();
}

bool CBool(const Variant& value) {
    return value.toBool();
}

Variant CCur(const Variant& value) {
    if (value.type() == VarType::Currency)
        return value;
    return Variant::fromCurrency(value.toDouble());
}

bool IsNumeric(const Variant& value) {
    switch (value.type()) {
        case VarType::Null:
        case VarType::Date:
            return false;
        case VarType::String: {
            // The parsed number itself is not needed; only whether the text parses.
            double ignored;
            return parseNumericText(value.toString(), ignored);
        }
        default:
            // Every type not listed, including numbers, Booleans and Empty, counts as numeric.
            return true;
    }
}

bool IsNull(const Variant& value) {
    return value.isNull();
}

Variant Nz(const Variant& value, const Variant& valueIfNull) {
    return value.isNull() ? valueIfNull : value;
}

Variant IIf(const Variant& condition, const Variant& whenTrue, const Variant& whenFalse) {
    // Null is tested first, so toBool is never asked to convert it.
    bool chosen = !condition.isNull() && condition.toBool();
    return chosen ? whenTrue : whenFalse;
}

}  // namespace vb
