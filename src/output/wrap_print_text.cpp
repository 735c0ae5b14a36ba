/*
 * Word-wraps print text at blanks, hyphenating only words longer than a line, with optional
 * leading and trailing breaks and tab indents.
 */
#include "output/wrap_print_text.h"

namespace output {

namespace {
const QString kNewLine = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");
}  // namespace

QString WrapPrintText(const QString& Text, int Width, bool BreakBefore, bool BreakAfter,
                      bool TabIndent) {
    if (Text.isEmpty())
        return {};
    if (Width <= 10)
        Width = 80;
    // With width 80, a text of up to 60 characters returns unchanged; one of 61 to 80 is still
    // broken once at its last blank.
    if (Text.size() <= Width - 20)
        return Text;
    const QString indent = TabIndent ? kTab : QString();
    QString result = BreakBefore ? kNewLine + indent : QString();
    QString rest = Text;
    do {
        // Only the first Width characters are searched, so each line before a break stays within
        // Width.
        const int blank = rest.left(Width).lastIndexOf(QLatin1Char(' '));
        if (blank >= 0) {
            result += rest.left(blank) + kNewLine;
            rest = rest.mid(blank + 1);
        } else if (rest.size() <= Width) {
            break;  // a word that fits is taken whole, never hyphenated
        } else {
            result += rest.left(Width) + QStringLiteral("-") + kNewLine;
            rest = rest.mid(Width);
        }
        result += indent;
    } while (rest.size() > Width);
    result += rest;
    if (BreakAfter)
        result += kNewLine + indent;
    return result;
}

}  // namespace output
