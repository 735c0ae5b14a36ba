/*
 * Table-driven test of WrapPrintText(text, width, before, after, indent): each WrapCase names one
 * rule and gives the expected output. The cases cover width 0 meaning 80, CRLF breaks at a blank,
 * hyphenation of words longer than the width with a tab after each break when indenting, and
 * breaks before and after a text that only appear when it wraps.
 */
#include "output/wrap_print_text.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct WrapCase {
    const char* name;
    QString text;
    int width;
    bool before, after, indent;
    QString expected;
};

// Makes gtest show the case's name in failure output instead of the bytes of the struct.
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class WrapPrintTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapPrintTextTest, BreaksAsTheRulesSay) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(output::WrapPrintText(c.text, c.width, c.before, c.after, c.indent), c.expected);
}

QString word(int n, QChar c = QLatin1Char('x')) {
    return QString(n, c);
}

// 61 characters: "aaa...(40) bbb...(20)"
const QString k61 = word(40, QLatin1Char('a')) + QStringLiteral(" ") + word(20, QLatin1Char('b'));
const QString kCrLf = QStringLiteral("\r\n");

// Trace for the hyphenation case: 100 characters at width 40 give 40 plus "-", a break and a tab,
// another 40 plus "-", and a final 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapPrintTextTest,
    ::testing::Values(
        WrapCase{"Empty", QString(), 40, true, true, true, QString()},
        WrapCase{"WidthZeroMeans80ShortTextUnchanged", word(60), 0, false, false, false, word(60)},
        WrapCase{"SixtyOneCharactersBreakAtTheLastBlank", k61, 80, false, false, false,
                 word(40, QLatin1Char('a')) + kCrLf + word(20, QLatin1Char('b'))},
        WrapCase{"LongWordIsHyphenatedAndIndented", word(100), 40, false, false, true,
                 word(40) + QStringLiteral("-") + kCrLf + QStringLiteral("\t") + word(40) +
                     QStringLiteral("-") + kCrLf + QStringLiteral("\t") + word(20)},
        WrapCase{"ShortNoteGetsNoBreaksAround", word(20), 40, true, true, true, word(20)},
        WrapCase{"BreaksBeforeAndAfterALongNote", k61, 80, true, true, true,
                 kCrLf + QStringLiteral("\t") + word(40, QLatin1Char('a')) + kCrLf +
                     QStringLiteral("\t") + word(20, QLatin1Char('b')) + kCrLf +
                     QStringLiteral("\t")},
        // A rest that fits is never hyphenated: neither a word of exactly the width...
        WrapCase{"RestOfExactlyTheWidthIsTakenWhole", word(42), 21, false, false, false,
                 word(21) + QStringLiteral("-") + kCrLf + word(21)},
        // ...nor a text without a blank that fits into the width.
        WrapCase{"WordThatFitsIsNotHyphenated", word(30), 40, false, false, false, word(30)}));

}  // namespace
