#pragma once

#include <QString>

// The word wrap of printed texts.
namespace output {

// Breaks Text into lines of at most Width characters (10 or less: 80) at blanks (the
// blank is dropped), or, in a word longer than a line, after Width characters with "-".
// A text of at most Width - 20 characters comes back unchanged; a longer one is broken at
// its last blank within Width at least once; a rest of at most Width characters is taken
// whole. Each break is CR LF, followed by a TAB with TabIndent. BreakBefore starts the
// result with a break, BreakAfter ends it with one. Line breaks already in Text are kept
// as they are.
QString WrapPrintText(const QString& Text, int Width, bool BreakBefore, bool BreakAfter,
                      bool TabIndent);

}  // namespace output
