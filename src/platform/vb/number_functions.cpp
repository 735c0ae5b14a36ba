#include "platform/vb/number_functions.h"

#include <QString>
#include <cmath>

#include "platform/vb/decimal_text.h"
#include "platform/vb/vb_error.h"

namespace vb {

double Int(double value) {
    return std::floor(value);
}

double Fix(double value) {
    return std::trunc(value);
}

namespace {
constexpr int kMaxDecimalPlaces = 1074;
}  // namespace

double Round(double value, int digits) {
    if (digits < 0)
        throw VbError(kErrInvalidProcedureCall);
    if (!std::isfinite(value))
        return value;
    // No double has a digit beyond the 1074th decimal place: rounding there changes nothing,
    // and the text of so many digits is never written.
    if (digits > kMaxDecimalPlaces)
        return value;
    return fixedDecimalText(value, digits, HalfRounding::ToEven).toDouble();
}

int Sgn(double value) {
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

double Abs(double value) {
    return std::fabs(value);
}

}  // namespace vb
