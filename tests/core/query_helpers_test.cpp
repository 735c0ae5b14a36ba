/*
 * Tests the query helpers on a small Patienten table. SQLDate writes the same literal across
 * locales, GetFieldValue gives the first value or the default, and CountRecords returns 0 on
 * failure. FillListFromTable fills combo and list boxes with captions, item data and a selected
 * entry. The fixture rows include a non-numeric PatId, a blank name and an all-null row, to show
 * how these map to item data 0 and to captions.
 */
#include "core/query_helpers.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>

#include "core/db_connection.h"
#include "core/window_utils.h"
#include "support/prompt_script.h"

namespace {

// Builds an OLE date from calendar parts for SQLDate.
vb::OleDate at(int y, int m, int d, int h, int n, int s) {
    return vb::toOleDate(QDateTime(QDate(y, m, d), QTime(h, n, s)));
}

// SQLDate writes month/day/year with colons in the time. A dot or slash date separator both give
// "/", while the Dutch dash separator is kept. Finnish writes its time with dots, yet the literal
// still uses colons.
TEST(SQLDate, DotAndSlashWorkstationsWriteTheSameLiteral) {
    struct Case {
        QLocale locale;
        const char* literal;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "#03/05/2024 14:07:09#"},
        {QLocale(QLocale::German, QLocale::Germany), "#03/05/2024 14:07:09#"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "#03/05/2024 14:07:09#"},  // 14.07.09
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "#03-05-2024 14:07:09#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(core::SQLDate(at(2024, 3, 5, 14, 7, 9)), c.literal);
    }
    QLocale::setDefault(QLocale::German);
    // 12/31 confirms that the month comes first.
    EXPECT_EQ(core::SQLDate(at(1999, 12, 31, 0, 0, 0)), "#12/31/1999 00:00:00#");
    QLocale::setDefault(QLocale::c());
}

// gDB open on a database with a few persons.
class QueryHelpersTest : public ::testing::Test {
  protected:
    // Kennummer is a COUNTER, so the five rows get 1 to 5 in insertion order. The fourth row has
    // both PatId and Nachname null.
    void SetUp() override {
        core::ResetDbConnectionState();
        const QString path = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path);
        ASSERT_TRUE(core::gDB_Open(path, true));
        core::gDB.execute(
            "CREATE TABLE Patienten (Kennummer COUNTER, PatId TEXT(10), Nachname TEXT(30), "
            "Geburtsdatum DATETIME)");
        const char* rows[][2] = {
            {"12abc", "Meyer"}, {"7", "O'Brien"}, {"x", "   "}, {nullptr, nullptr}, {"3", "Adler"}};
        for (const auto& row : rows)
            core::gDB.execute("INSERT INTO Patienten (PatId, Nachname) VALUES (?, ?)",
                              {row[0] ? vb::Variant(row[0]) : vb::Variant::null(),
                               row[1] ? vb::Variant(row[1]) : vb::Variant::null()});
    }
    void TearDown() override { core::ResetDbConnectionState(); }

    QTemporaryDir folder_;
};

TEST_F(QueryHelpersTest, GetFieldValueGivesTheFirstValueOrTheDefault) {
    PromptScript prompts;  // no case shows a message
    struct Case {
        const char* field;
        const char* where;
        const char* order;
        QList<vb::Variant> params;
        vb::Variant expected;
    };
    const vb::Variant fallback("none");
    // "o'brien" finds row 2, so the bound comparison ignores case. A Null value, a syntax error
    // and an unknown field all give the fallback.
    const Case cases[] = {
        {"Nachname", "Kennummer = 2", "", {}, vb::Variant("O'Brien")},
        {"Kennummer", "Nachname = ?", "", {"o'brien"}, vb::Variant::fromLong(2)},
        {"Nachname", "", "Nachname DESC", {}, vb::Variant("O'Brien")},
        {"Nachname", "Kennummer = 99", "", {}, fallback},
        {"Geburtsdatum", "Kennummer = 1", "", {}, fallback},  // Null
        {"Nachname", "Kennummer = = 1", "", {}, fallback},    // a syntax error
        {"Unbekannt", "", "", {}, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + std::string(" / ") + c.where);
        EXPECT_EQ(core::GetFieldValue("Patienten", c.field, c.where, c.order, fallback, c.params),
                  c.expected);
    }
    // With gDBOpenOK false, the fallback is returned.
    core::gDBOpenOK = false;
    EXPECT_EQ(core::GetFieldValue("Patienten", "Nachname", "", "", fallback), fallback);
}

TEST_F(QueryHelpersTest, CountRecordsCountsMatchingRowsAndGivesZeroOnFailure) {
    PromptScript prompts;
    EXPECT_EQ(core::CountRecords("Patienten"), 5);
    // "*e*" matches Meyer, O'Brien and Adler, so the count is 3. The blank name and the null name
    // do not match.
    EXPECT_EQ(core::CountRecords("Patienten", "Nachname LIKE ?", {"*e*"}), 3);
    EXPECT_EQ(core::CountRecords("Patienten", "PatId IS NULL"), 1);
    EXPECT_EQ(core::CountRecords("Nirgends"), 0);
    // A placeholder with no bound value fails, and the failure counts as 0.
    EXPECT_EQ(core::CountRecords("Patienten", "Nachname = ?"), 0);  // a parameter missing
}

// The entries of a list and their item data, "caption=data".
template <typename List>
QStringList entries(List* list) {
    // A combo box keeps its data per index, while a list widget keeps it on each item.
    QStringList result;
    for (int i = 0; i < list->count(); ++i) {
        if constexpr (std::is_same_v<List, QComboBox>)
            result << list->itemText(i) + "=" + list->itemData(i, core::kItemDataRole).toString();
        else
            result << list->item(i)->text() + "=" +
                          list->item(i)->data(core::kItemDataRole).toString();
    }
    return result;
}

TEST_F(QueryHelpersTest, FillListFromTableFillsComboAndListBoxes) {
    PromptScript prompts;
    QComboBox combo;
    combo.addItem("old entry");
    // The old entry is replaced. PatId "12abc" becomes 12, while "x" and null become 0, and the
    // blank and null names stay as captions. The value 7 selects O'Brien.
    core::FillListFromTable(&combo, "Patienten", "PatId", "Nachname", "Kennummer", 0, 7);
    EXPECT_EQ(entries(&combo), (QStringList{"Meyer=12", "O'Brien=7", "   =0", "=0", "Adler=3"}));
    EXPECT_EQ(combo.currentText(), "O'Brien");

    // "(all)" comes first with data 0. With the final true, the blank and null captions are left
    // out, and the rest is sorted by Nachname. 250 sets the popup's minimum width.
    core::FillListFromTable(&combo, "Patienten", "PatId", "Nachname", "Nachname", 250, 0, "(all)",
                            true);
    EXPECT_EQ(entries(&combo), (QStringList{"(all)=0", "Adler=3", "Meyer=12", "O'Brien=7"}));
    EXPECT_EQ(combo.currentIndex(), 0);  // no row has id 0: the first entry is chosen
    EXPECT_GE(combo.view()->minimumWidth(), 250);

    core::FillListFromTable(&combo, "Patienten", "PatId", "Nachname", "", -1, 7);
    EXPECT_EQ(combo.currentIndex(), -1);  // a negative width selects nothing

    QListWidget list;
    // The table argument may carry a WHERE with its own bound parameter. Meyer is filtered out and
    // the blank name is dropped, so 2 selects O'Brien at row 1.
    core::FillListFromTable(&list, "Patienten WHERE Nachname <> ?", "Kennummer", "Nachname",
                            "Nachname", 0, 2, QString(), true, {"Meyer"});
    EXPECT_EQ(entries(&list), (QStringList{"Adler=5", "O'Brien=2"}));
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(QueryHelpersTest, FillListFromTableShowsAFailingQuery) {
    PromptScript prompts;
    // The failing SELECT is shown as the message body, with the id and caption columns aliased.
    prompts.expectMessage("SELECT Kennummer AS id, Nachname AS caption FROM Nirgends");
    QListWidget list;
    list.addItem("old entry");
    core::FillListFromTable(&list, "Nirgends", "Kennummer", "Nachname", "", 0, 0);
    EXPECT_EQ(prompts.shown().at(0).title, "Fehler beim Füllen der Liste aus Tabelle \"Nirgends\"");
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbExclamation);
    // The list is emptied even though the query failed.
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
