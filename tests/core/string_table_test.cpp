/*
 * Tests parseStringTable, which turns lines made of a numeric id, a tab and a text into a table.
 * Bad lines are reported in a problems list while parsing goes on.
 */
#include "core/string_table.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTableTest, ReadsEntriesAndTheirEscapes) {
    QStringList problems;
    const core::StringTable table = core::parseStringTable(
        "# comment\n"
        "100\tplain\n"
        "\n"
        "101\tline\\nbreak\\ttab\\\\back\\q\r\n"
        "102\t  blanks kept  \n"
        "103\t\n"
        "104\tsecond\ttab\n",
        &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(table.size(), 5);
    EXPECT_EQ(table.value(100), QStringLiteral("plain"));
    EXPECT_EQ(table.value(101), QStringLiteral("line\nbreak\ttab\\back\\q"));
    EXPECT_EQ(table.value(102), QStringLiteral("  blanks kept  "));
    EXPECT_TRUE(table.contains(103));
    EXPECT_EQ(table.value(103), QString());
    EXPECT_EQ(table.value(104), QStringLiteral("second\ttab"));
}

TEST(StringTableTest, ReportsRepeatedIdsAndMalformedLines) {
    QStringList problems;
    const core::StringTable table = core::parseStringTable(
        "100\tfirst\n100\tsecond\nno tab here\nabc\ttext\n\tno id\n", &problems);
    // When an id repeats, the first text is kept.
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.value(100), QStringLiteral("first"));
    // The four problems are the repeated id, the line without a tab, the id that isn't a number
    // and the line with an empty id.
    ASSERT_EQ(problems.size(), 4);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("line 2"))) << problems[0].toStdString();
}

}  // namespace
