/*
 * Checks the text order of Jet text columns and the LIKE matching of the Jet dialect.
 * compareJetText is tested pair by pair first. It is then tested through a table with a unique
 * index, where equality, ORDER BY with and without the index, and comparisons in WHERE must all
 * agree with it. The LIKE cases bind each value and pattern as parameters and expect the dialect's
 * truth values, -1 and 0, or Null.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "jet_test_database.h"
#include "platform/db/sql/text_collation.h"

namespace db::testing {
namespace {

// Reduces the comparison to its sign, so the cases can hold only -1, 0 or 1 whatever magnitude
// compareJetText returns.
int order(const char* a, const char* b) {
    const int c = compareJetText(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

TEST(JetCollation, FoldsCaseOnlyAndSortsUmlautsByTheirLetter) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Umlauts sort after their base letter but never equal it ("ä" > "a"), and "Mb" > "Mä" because
    // ä ranks as a. ß is not widened to ss, so "straße" follows "STRASSE". With '_' at 0x5F,
    // between 'Z' and 'z', "a_" before "AZ" is what letters folded to lower case give.
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"Müller", "MÜLLER", 0},
        {"ẞ", "ß", 0},
        {"Ωmega", "ωMEGA", 0},
        {"ä", "a", 1},
        {"straße", "STRASSE", 1},
        {"Muller", "Müller", -1},
        {"Müller", "Mx", -1},
        {"Äpfel", "Zebra", -1},
        {"Strasse", "Strassen", -1},
        {"a", "ab", -1},
        {"Mb", "Mä", 1},    // an accent after a common start: its letter decides
        {"ab", "ABé", -1},  // a start in common, then more letters
        {"a_", "AZ", -1},   // letters fold before they are compared with signs
        {"", "a", -1},
        {"", "", 0},
    };
    // Each pair also runs swapped, which checks that the order is antisymmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(order(c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(JetCollation, TextColumnsCompareAndSortWithIt) {
    JetTestDatabase db;
    db.execute("CREATE TABLE p (n TEXT(20))");
    db.execute("CREATE UNIQUE INDEX u ON p (n)");
    const QStringList names = {"Zander", "Öztürk", "oberer",  "Müller", "Muller",
                               "Mx",     "straße", "Strasse", "äbc"};
    for (const QString& n : names)
        db.execute("INSERT INTO p (n) VALUES (?)", {n});
    // The same name in another case is a duplicate; "ß" and "ss" are different names.
    EXPECT_FALSE(db.failure("INSERT INTO p (n) VALUES ('MÜLLER')").isEmpty());
    // This fails on "Strasse", already in the table, not on "straße".
    EXPECT_FALSE(db.failure("INSERT INTO p (n) VALUES ('STRASSE')").isEmpty());

    // Along the index, and sorted without it (+n): the same order.
    for (const char* statement : {"SELECT n FROM p ORDER BY n", "SELECT n FROM p ORDER BY +n"}) {
        QStringList sorted;
        for (const Row& row : db.query(statement))
            sorted.append(row[0].toString());
        EXPECT_EQ(sorted, QStringList({"äbc", "Muller", "Müller", "Mx", "oberer", "Öztürk",
                                       "Strasse", "straße", "Zander"}))
            << statement;
    }

    // 'ÖZTÜRK' finds "Öztürk" by case folding, and > 'STRASSE' takes "straße" and "Zander", so
    // three rows come back. The two checked show the ß row lies past the ss one.
    const Rows found = db.query("SELECT n FROM p WHERE n = 'ÖZTÜRK' OR n > 'STRASSE' ORDER BY n");
    ASSERT_EQ(found.size(), 3);
    EXPECT_TRUE(sameValue(found[0][0], text("Öztürk")));
    EXPECT_TRUE(sameValue(found[1][0], text("straße")));
}

TEST(JetLike, WildcardsSetsAndCase) {
    JetTestDatabase db;
    struct Case {
        const char* value;
        const char* pattern;
        bool matches;
    };
    // Sets such as [a-z] take no umlauts, and % and _ are plain characters. An empty set []
    // matches where no character is left, so "*[]" matches "x" and "[]" matches only the empty
    // text, while [!] takes any one character.
    const Case cases[] = {
        {"Müller", "mü*", true},    {"Muller", "mü*", false},
        {"MÜLLER", "*LLER", true},  {"Ä", "ä", true},
        {"ä", "[a-z]", false},      {"straße", "STRASSE", false},
        {"STRAẞE", "straße", true}, {"abc", "a?c", true},
        {"ac", "a?c", false},       {"a1c", "a#c", true},
        {"abc", "a#c", false},      {"b", "[a-c]", true},
        {"B", "[a-c]", true},       {"d", "[a-c]", false},
        {"b", "[!a]", true},        {"A", "[!a]", false},
        {"xd", "x[!a-c]", true},    {"a*c", "a[*]c", true},
        {"abc", "a[*]c", false},    {"a?c", "a[?]c", true},
        {"#1", "[#]#", true},       {"x-y", "x[-]y", true},
        {"ab", "a[]b", true},       {"aXb", "a[!]b", true},
        {"50%", "50%", true},       {"500", "50%", false},
        {"abc", "a_c", false},      {"D1;U3;", "*D1;*", true},
        {"D11;", "*D1;*", false},   {"xbyc", "*b?c", true},
        {"abcabc", "*b?c", false},  {"aaa", "a*a*a", true},
        {"aa", "a*a*a", false},     {"", "*", true},
        {"", "?", false},           {"123", "1*", true},
        {"any text", "*", true},    {"x", "*[]", true},
        {"x", "[]", false},         {"", "[]", true},
    };
    for (const Case& c : cases) {
        const QVariant v =
            db.value("SELECT ? LIKE ?", {QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)});
        EXPECT_TRUE(sameValue(v, integer(c.matches ? -1 : 0))) << c.value << " LIKE " << c.pattern;
    }
    // A number on the left is matched as its text.
    EXPECT_TRUE(sameValue(db.value("SELECT 123 LIKE '1#3'"), integer(-1)));
    EXPECT_TRUE(sameValue(db.value("SELECT Null LIKE '*'"), null()));
    EXPECT_TRUE(sameValue(db.value("SELECT 'a' LIKE Null"), null()));
}

}  // namespace
}  // namespace db::testing
