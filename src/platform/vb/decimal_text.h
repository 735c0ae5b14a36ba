#pragma once

#include <QString>

namespace vb {

// How a decimal half is rounded: to the even digit (the language's Round and CInt) or
// away from zero (its Format).
enum class HalfRounding { ToEven, AwayFromZero };

// A number written with exactly `decimals` digits after a "." and no grouping ("-1234.50"),
// rounded on its 15 significant decimal digits as the language sees a Double, so that
// 2.675 rounds like the decimal number it was typed as. No minus sign when the rounded
// value is zero.
QString fixedDecimalText(double value, int decimals, HalfRounding rounding);

}  // namespace vb
