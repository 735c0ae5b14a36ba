#include <gtest/gtest.h>

#include <QString>
#include <random>
#include <string>
#include <vector>

#include "platform/db/sql/text_collation.h"

namespace db::testing {
namespace {

std::optional<JetTextRange> rangeOf(const std::string& pattern) {
    const std::optional<JetLikePattern> compiled = JetLikePattern::compile(pattern);
    EXPECT_TRUE(compiled.has_value()) << pattern;
    return compiled ? compiled->prefixRange() : std::nullopt;
}

// The UTF-8 text of the first `count` characters (code points) of a text.
std::string firstCharacters(const std::string& text, size_t count) {
    const std::u32string chars = QString::fromStdString(text).toStdU32String();
    return QString::fromStdU32String(chars.substr(0, count)).toStdString();
}

// Texts of names as typed: letters in both cases, umlauts, "ß" and "ẞ", accented letters
// written whole or with a combining mark, letters that fold to others or decompose to a
// capital, digits, apostrophes and blanks.
std::vector<std::string> generatedTexts(int count) {
    static const char* const pieces[] = {
        "a",      "b", "e", "m",      "r", "s", "z", "A",      "E",       "M",
        "S",      "Z", "ä", "ö",      "ü", "Ä", "Ö", "Ü",      "ß",       "ẞ",
        "é",      "É", "è", "ç",      "ñ", "ø", "æ", "Œ",      "e\u0301", "u\u0308",
        "\u0301", "İ", "ſ", "\u212A", "ǅ", "ł", "0", "5",      "9",       "'",
        " ",      "-", "{", "~",      "Ω", "ω", "ɐ", "\u024F", "\u0250",  "\U0010FFFF",
    };
    constexpr int kPieces = sizeof(pieces) / sizeof(pieces[0]);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> length(0, 7);
    std::uniform_int_distribution<int> piece(0, kPieces - 1);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        texts.push_back(text);
    }
    return texts;
}

// Every text a pattern matches lies in its range, for patterns made of the starts of the
// texts themselves (in their own, upper and lower case, and with a character as a set),
// followed by wildcards or more literal characters.
TEST(JetLikeRange, HoldsEveryTextThePatternMatches) {
    const std::vector<std::string> texts = generatedTexts(700);
    static const char* const endings[] = {"*", "", "?*", "#*", "[*]*", "[a-z]*", "*e", "s*"};
    std::vector<std::string> patterns;
    for (size_t i = 0; i < 250; ++i) {
        const std::string& text = texts[i];
        const size_t length = QString::fromStdString(text).toStdU32String().size();
        for (size_t count = 0; count <= length; ++count) {
            const QString start = QString::fromStdString(firstCharacters(text, count));
            const std::string ending = endings[(i + count) % std::size(endings)];
            patterns.push_back(start.toStdString() + ending);
            patterns.push_back(start.toUpper().toStdString() + "*");
            patterns.push_back(start.toLower().toStdString() + "*");
            if (count > 0) {
                // The last character of the start as a set of one: "Mü[l]*".
                const std::string before = firstCharacters(text, count - 1);
                patterns.push_back(
                    before + "[" +
                    text.substr(before.size(), start.toStdString().size() - before.size()) + "]*");
            }
        }
    }
    int matched = 0;
    int bounded = 0;
    for (const std::string& pattern : patterns) {
        const std::optional<JetLikePattern> compiled = JetLikePattern::compile(pattern);
        ASSERT_TRUE(compiled.has_value()) << pattern;
        const std::optional<JetTextRange> range = compiled->prefixRange();
        if (range)
            ++bounded;
        for (const std::string& text : texts) {
            if (!compiled->matches(text))
                continue;
            if (!range)
                continue;
            ++matched;
            EXPECT_LE(compareJetText(range->low, text), 0)
                << "pattern " << pattern << " text " << text << " low " << range->low;
            EXPECT_LT(compareJetText(text, range->high), 0)
                << "pattern " << pattern << " text " << text << " high " << range->high;
        }
    }
    // Most patterns have a range, and their matches are many.
    EXPECT_GT(bounded, int(patterns.size()) / 2);
    EXPECT_GT(matched, 10000);
}

TEST(JetLikeRange, NamesInsideAndOutside) {
    struct Case {
        const char* pattern;
        std::vector<const char*> matching;  // matched, so inside
        std::vector<const char*> outside;   // before low or from high on
    };
    const Case cases[] = {
        {"Müller*",
         {"Müller", "MÜLLER", "müllerin", "Müller-Lüdenscheidt"},
         {"Muller", "Mueller", "Mullf", "Mx", "Müll"}},
        {"MÜLLER*", {"Müller", "müller"}, {"Mueller", "Mullf"}},
        {"Mueller*", {"Mueller", "MUELLER"}, {"Müller", "Muellf", "Muel"}},
        {"Mül*", {"Müller", "Mül"}, {"Mum", "Mu", "Mul"}},
        {"Straße*", {"Straße", "STRAẞE", "Straßenbahn"}, {"Strasse", "STRASSE", "Strasst"}},
        {"Straß*", {"Straße", "Straß"}, {"Strast", "Stras", "STRASS"}},
        {"STRASSE*", {"Strasse", "strassen"}, {"Strassf", "Strass"}},
        {"ẞ*", {"ß", "ẞen"}, {"st", "s", "SS"}},
        {"O'Brien*", {"O'Brien", "o'brien"}, {"OBrien", "O'Brieo", "O Brien"}},
        {"o'b*", {"O'Brien", "O'Bannon"}, {"O'C", "O'"}},
        {"Ärzte*", {"Ärzte", "ärztekammer"}, {"Arzte", "Ärztin", "Arzt"}},
        {"René*", {"René", "RENÉ", "Renée", "René\u0301"}, {"Rene", "Renf"}},
        {"Ren[é]*", {"René", "Renée"}, {"Rene", "Renf"}},
        {"Rene\u0301*", {"Rene\u0301", "RENE\u0301E"}, {"René", "Rene\u0302"}},
        {"Héloïse*", {"Héloïse", "HÉLOÏSE"}, {"Heloise", "Heloisg"}},
        {"M?ller*", {"Müller", "Miller"}, {"N", "L"}},
        {"Z*", {"Zander", "z"}, {"{", "Y"}},
        {"[*]*", {"*", "*a"}, {"+", ")"}},
        {"Ab#*", {"Ab1"}, {"Ac", "Aa"}},
        {"Mey[e]r", {"Meyer", "MEYER"}, {"Meyes", "Meye"}},
        {"a\U0010FFFF*", {"a\U0010FFFF", "A\U0010FFFFb"}, {"b", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::optional<JetLikePattern> pattern = JetLikePattern::compile(c.pattern);
        ASSERT_TRUE(pattern.has_value());
        const std::optional<JetTextRange> range = pattern->prefixRange();
        ASSERT_TRUE(range.has_value());
        for (const char* text : c.matching) {
            EXPECT_TRUE(pattern->matches(text)) << text;
            EXPECT_LE(compareJetText(range->low, text), 0) << text;
            EXPECT_LT(compareJetText(text, range->high), 0) << text;
        }
        for (const char* text : c.outside) {
            EXPECT_TRUE(compareJetText(text, range->low) < 0 ||
                        compareJetText(text, range->high) >= 0)
                << text << " in [" << range->low << ", " << range->high << ")";
        }
    }
}

TEST(JetLikeRange, NoneWithoutALiteralStart) {
    for (const char* pattern : {"*", "*mann", "?eier", "#1", "[A-C]*", "[!a]*", "", "[]*", "[!]x"})
        EXPECT_FALSE(rangeOf(pattern).has_value()) << pattern;
    // "[]" matches nothing, so the start goes on after it.
    const std::optional<JetTextRange> range = rangeOf("[]Ab*");
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(compareJetText(range->low, "ab"), 0);
}

}  // namespace
}  // namespace db::testing
