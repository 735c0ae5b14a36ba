#pragma once

namespace vb {

// The language's Int: the largest whole number not above the value (Int(-2.5) = -3).
double Int(double value);
// The language's Fix: the whole part, toward zero (Fix(-2.5) = -2).
double Fix(double value);
// The language's Round: to the given number of decimals, a half to the even digit
// (Round(2.5) = 2, Round(0.125, 2) = 0.12), judged on the decimal digits of the value as
// typed, not on its binary image. Negative digits raise VbError 5.
double Round(double value, int digits = 0);
// -1, 0 or 1.
int Sgn(double value);
double Abs(double value);

}  // namespace vb
