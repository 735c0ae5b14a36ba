/*
 * Tests the text helpers, most of which follow Visual Basic conventions. InStrReverse gives
 * 1-based positions and 0 for "not found", replacing goes left to right without searching inserted
 * text again, and splitting keeps empty parts. The smaller helpers trim, cut or filter characters
 * by fixed rules that the cases below pin down.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

namespace {

using core::InStrReverse;

struct ReplaceCase {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
};

TEST(ReplaceText, LeftToRightWithoutRescanning) {
    // "aaa" with "aa" gives "ba": after a match the search resumes past it, so matches never
    // overlap.
    const ReplaceCase cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"it's", "'", "\xC2\xB4", "it\xC2\xB4s"},  // apostrophe to acute accent
        {"a-b-c", "-", "--", "a--b--c"},           // inserted text is not searched again
        {"Abc abc", "abc", "x", "Abc x"},          // exact case
        {"no match", "zz", "y", "no match"},
        {"", "a", "b", ""},
        {"keep me", "", "b", "keep me"},  // an empty search text changes nothing
        {"remove all", "l", "", "remove a"},
    };
    // An empty search text leaves the text unchanged, and an empty replacement deletes every
    // match.
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::ReplaceText(QString::fromUtf8(c.text), QString::fromUtf8(c.find),
                                    QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(SplitText, PartsBetweenSeparators) {
    // A trailing separator yields a trailing empty part, and adjacent separators yield an empty
    // part between them.
    EXPECT_EQ(core::SplitText(QStringLiteral("a;b;"), QStringLiteral(";")),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QString()}));
    EXPECT_EQ(core::SplitText(QStringLiteral("one"), QStringLiteral(";")),
              QStringList({QStringLiteral("one")}));
    // Empty input gives one empty part, not an empty list.
    EXPECT_EQ(core::SplitText(QString(), QStringLiteral(";")), QStringList({QString()}));
    EXPECT_EQ(core::SplitText(QStringLiteral("D1;;R2"), QStringLiteral(";")),
              QStringList({QStringLiteral("D1"), QString(), QStringLiteral("R2")}));
    // A separator of several characters is matched as a whole.
    EXPECT_EQ(core::SplitText(QStringLiteral("x\r\ny"), QStringLiteral("\r\n")),
              QStringList({QStringLiteral("x"), QStringLiteral("y")}));
}

TEST(InStrReverse, LastPositionAtOrBeforeStart) {
    struct Case {
        int start;
        const char* text;
        const char* find;
        int expected;
    };
    // A start of -1 searches from the end, and a start past the end counts as the end. Only a
    // match beginning at or before the start is found, so "v. d. Berg" with start 5 finds the
    // blank at 3, and start 2 finds nothing. With start 0, nothing is found even when the text
    // begins with the searched text.
    const Case cases[] = {
        {-1, "v. d. Berg", " ", 6},
        {5, "v. d. Berg", " ", 3},
        {6, "v. d. Berg", " ", 6},
        {2, "v. d. Berg", " ", 0},
        {100, "v. d. Berg", " ", 6},  // beyond the end counts as the end
        {-1, "C:\\Data\\x.mdb", "\\", 8},
        {-1, "abcabc", "bc", 5},
        {4, "abcabc", "bc", 2},
        {-1, "abc", "x", 0},
        {-1, "", " ", 0},
        {0, "abc", "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.start));
        EXPECT_EQ(InStrReverse(c.start, QString::fromUtf8(c.text), QString::fromUtf8(c.find)),
                  c.expected);
    }
}

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(TrimCrLf, OuterLineBreaksAndBlanksGoInnerOnesStay) {
    // Only CRLF pairs and blanks are stripped from both ends, repeatedly; a bare LF is kept, and
    // so are breaks between the lines.
    const TextCase cases[] = {
        {"\r\n\r\n Hello \r\n", "Hello"},
        {" \r\n \r\nA\r\nB \r\n \r\n ", "A\r\nB"},
        {"\n Hello \n", "\n Hello \n"},  // a line feed alone is no pair
        {"", ""},
        {"\r\n", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(core::TrimCrLf(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST(TextHelpers, OneLineProcedures) {
    // CutRight drops the given number of characters from the end, and when that covers the whole
    // text the result is empty.
    EXPECT_EQ(core::CutRight(QStringLiteral("Termine, "), 2), QStringLiteral("Termine"));
    EXPECT_EQ(core::CutRight(QString(), 3), QString());
    EXPECT_EQ(core::CutRight(QStringLiteral("ab"), 2), QString());

    // Everything from the first NUL on is cut off, and spaces are trimmed from both ends, while a
    // tab stays.
    EXPECT_EQ(core::TrimNullChar(QString::fromUtf8(" PC01 \0garbage", 14)), QStringLiteral("PC01"));
    EXPECT_EQ(core::TrimNullChar(QStringLiteral("\tname ")), QStringLiteral("\tname"));

    // Both single and double quotes are removed anywhere in the text.
    EXPECT_EQ(core::RemoveQuotes(QStringLiteral("O'Brien \"Bob\"")), QStringLiteral("OBrien Bob"));
    // Only ASCII digits are kept, so the Arabic-Indic digit at the end is dropped with the
    // punctuation.
    EXPECT_EQ(core::GetDigitsOnly(QStringLiteral("+49 (0)30 / 123-45\u0663")),
              QStringLiteral("4903012345"));
    // CRLF and a lone CR become " / ", and a lone LF is removed without a separator.
    EXPECT_EQ(core::ReplaceLineBreaks(QStringLiteral("Line 1\r\nLine 2\nLine 3\rEnd")),
              QStringLiteral("Line 1 / Line 2Line 3 / End"));
    // Only spaces are trimmed; the inner blank and the trailing tab stay.
    EXPECT_EQ(core::TrimBlanks(QStringLiteral("  a b \t ")), QStringLiteral("a b \t"));
}

}  // namespace
