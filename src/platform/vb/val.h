#pragma once

#include <QString>

namespace vb {

// The language's Val: the number at the start of a text. Blanks, tabs and line feeds are
// skipped wherever they stand; a sign, digits, one "." (whatever the region uses) and an
// exponent with E or D follow; "&H" and "&O" read hexadecimal and octal numbers (four
// digits or fewer as a 16-bit value, eight or fewer as a 32-bit value, "&" at the end as
// 32-bit). Reading stops at the first other character; a text without a number gives 0.
// A number beyond the range of a Double raises VbError 6.
double Val(const QString& text);

}  // namespace vb
