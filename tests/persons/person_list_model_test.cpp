/*
 * Tests the person list model, which shows each entry as five text columns, formats birth dates
 * with the given pattern and maps rows to person ids and back. A notice replaces all rows with a
 * single row whose person id is 0. Sorting is stable against the current row order and compares
 * texts case-insensitively. It also moves persistent indexes, so a selection model's current and
 * selected rows follow their persons.
 */
#include "persons/person_list_model.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QItemSelectionModel>

#include "platform/vb/ole_date.h"

namespace {

using persons::PersonListEntry;
using persons::PersonListModel;

// Builds an entry with only the given fields; hasBirthDate is set only for a valid date, and only
// then is the date converted to an OLE date.
PersonListEntry person(qint32 id, const char* surname, const char* firstName = "",
                       const char* company = "", QDate born = {}) {
    PersonListEntry e;
    e.id = id;
    e.surname = QString::fromUtf8(surname);
    e.firstName = QString::fromUtf8(firstName);
    e.company = QString::fromUtf8(company);
    e.hasBirthDate = born.isValid();
    if (born.isValid())
        e.birthDate = vb::toOleDate(born);
    return e;
}

// Lists the person ids in row order, so a sort result can be compared as one list.
QList<qint32> ids(const PersonListModel& model) {
    QList<qint32> result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.personId(row);
    return result;
}

// Column 0 shows the surname, else the first name, else the company. Columns 1 to 4 are first
// name, company, account and the birth date in the given pattern, here 12.05.1970.
TEST(PersonListModelTest, ShowsEntryTextAccountAndFormattedBirthDate) {
    PersonListModel model;
    PersonListEntry withAccount = person(1, "", "Eva", "ACME", QDate(1970, 5, 12));
    withAccount.account = QStringLiteral("0711");
    model.setEntries({withAccount, person(2, "", "", "ACME")}, QStringLiteral("dd.mm.yyyy"));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 5);
    const QStringList first{model.text(0, 0), model.text(0, 1), model.text(0, 2), model.text(0, 3),
                            model.text(0, 4)};
    EXPECT_EQ(first, (QStringList{"Eva", "Eva", "ACME", "0711", "12.05.1970"}));
    EXPECT_EQ(model.text(1, 0), QStringLiteral("ACME"));  // no surname, no first name
    EXPECT_EQ(model.text(1, 4), QString());               // no birth date
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), QStringLiteral("12.05.1970"));
    EXPECT_EQ(model.rowOf(2), 1);
    EXPECT_EQ(model.rowOf(3), -1);

    // The notice is one row with person id 0, so rowOf finds no person, and clear leaves no rows
    // at all.
    model.setNotice(QStringLiteral("no records found"));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.text(0, 0), QStringLiteral("no records found"));
    EXPECT_EQ(model.personId(0), 0);
    EXPECT_EQ(model.rowOf(1), -1);
    model.sort(0);  // nothing to order
    EXPECT_EQ(model.text(0, 0), QStringLiteral("no records found"));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// Texts order as the database orders them: without regard to case, an umlaut beside its
// base letter; equal texts keep their order both ways.
TEST(PersonListModelTest, SortsLikeTheDatabaseAndKeepsEqualTextsInOrder) {
    PersonListModel model;
    model.setEntries({person(1, "Zander"), person(2, "müller"), person(3, "Mx"), person(4, "adler"),
                      person(5, "", "Eva"), person(6, "Muller"), person(7, "Meier", "B"),
                      person(8, "meier", "A")},
                     QStringLiteral("dd.mm.yyyy"));
    struct Case {
        int column;
        Qt::SortOrder order;
        QList<qint32> expected;
    };
    // The cases run in sequence on one model, and each stable sort starts from the order the
    // previous one left. So for column 1 the five empty first names keep the descending order 1,
    // 3, 2, 6, 4, ahead of A, B and Eva. In column 0, Meier and meier (7, 8) stay in that order
    // both ways.
    const Case cases[] = {
        {0, Qt::AscendingOrder, {4, 5, 7, 8, 6, 2, 3, 1}},
        {0, Qt::DescendingOrder, {1, 3, 2, 6, 7, 8, 5, 4}},
        {1, Qt::AscendingOrder, {1, 3, 2, 6, 4, 8, 7, 5}},  // empty first names first
    };
    for (const Case& c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(ids(model), c.expected) << c.column << ' ' << c.order;
    }
}

TEST(PersonListModelTest, SelectionAndCurrentRowFollowTheirPersonsWhenSorted) {
    PersonListModel model;
    model.setEntries({person(1, "Cäsar"), person(2, "Adam"), person(3, "Bea")},
                     QStringLiteral("dd.mm.yyyy"));
    // QItemSelectionModel keeps persistent indexes, so these checks pass only if sort moves them
    // with their rows.
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Cäsar goes from row 0 to row 2 and Bea to row 1; the current and selected rows must move
    // with them.
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(model.personId(selection.currentIndex().row()), 1);
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(model.personId(selection.selectedRows().first().row()), 3);

    // Removing row 0 shifts Cäsar from row 2 to row 1, and the current index must shift too.
    model.removeEntry(0);  // Adam
    EXPECT_EQ(ids(model), (QList<qint32>{3, 1}));
    EXPECT_EQ(model.personId(selection.currentIndex().row()), 1);
}

}  // namespace
