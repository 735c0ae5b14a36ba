/*
 * Tests the condition list, filled by ShowSQL and refilled by Fill_SQLTable, and one person's
 * appointment list, built by InitPatientenTermineTable and then Fill_PatientenTermineTable. The
 * fixture adds patient 12, whose surname holds a quote, and fixes the clock at noon on 16 December
 * 2026, so the time spans split around that day. Each test adds appointments, fills the grid and
 * checks the row texts and the cell map. It also checks column widths, colours, print lines and
 * the status bar. PersonListTest widens the grid by one price column between the two calls, as the
 * calendar window does.
 */
#include "views/overview/appointment_list.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>

#include "calendar/appointment_search.h"
#include "calendar/calendar_state.h"
#include "core/program_preferences.h"
#include "overview_fixture.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"

namespace {

// Resources 3, 4 and 5 are the list's columns 4, 5 and 6.
constexpr int kAdler = 4;
constexpr int kNurse = 5;
constexpr int kRoom = 6;

// Shared setup for both list kinds: patient 12 "O'Brien, Liam" next to the base fixture's people,
// and a fixed clock.
class AppointmentListTest : public OverviewTest {
  protected:
    void SetUp() override {
        OverviewTest::SetUp();
        data_.row(QStringLiteral("Patienten"),
                  {{QStringLiteral("Kennummer"), 12},
                   {QStringLiteral("Nachname"), QStringLiteral("O'Brien")},
                   {QStringLiteral("Vorname"), QStringLiteral("Liam")}});
        // With a fixed "now", "future" and "past" always cut at the 16th, whatever day the tests
        // run.
        vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); });
    }
    void TearDown() override {
        // Restored before the base teardown so later tests see the real clock again.
        vb::resetClock();
        OverviewTest::TearDown();
    }
    // The title given here comes back as the first print line; the span is narrowed to the qint16
    // the fill takes.
    void showCondition(const core::SqlCondition& condition, int timeSpan) {
        overview::ShowSQL(window(), condition, static_cast<qint16>(timeSpan),
                          QStringLiteral("Found"));
    }
    QString status() { return window().StatusBar1->currentMessage(); }
};

// The surname is bound as a parameter, so the quote needs no escaping. Span 0 lists newest first,
// so the 22:00 appointment comes above the 08:00 one. Person 10's appointment fails the condition,
// so the grid has a header row and two data rows.
TEST_F(AppointmentListTest, ABoundNameWithAQuoteListsItsAppointmentsNewestFirst) {
    const int morning =
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                       QStringLiteral("D3;"), 12, 2, false, QStringLiteral("x-ray"), 1);
    const int night =
        addAppointment(QStringLiteral("2026-12-17 22:00"), QStringLiteral("2026-12-18 02:00"),
                       QStringLiteral("D3;D4;"), 12);
    addAppointment(QStringLiteral("2026-12-17 10:00"), QStringLiteral("2026-12-17 11:00"),
                   QStringLiteral("D5;"), 10);
    showCondition({QStringLiteral("Nachname = ?"), {QStringLiteral("O'Brien")}}, 0);

    EXPECT_EQ(calendar::gTableMode, 4);
    ASSERT_EQ(grid().rows(), 3);
    // The overnight row ends on the 18th, so column 2 shows its end date. The same-day row below
    // leaves that column empty.
    EXPECT_EQ(rowTexts(1).mid(0, 6),
              (QStringList{QStringLiteral("Thu, 17/12/2026"), QStringLiteral("22:00"),
                           QStringLiteral("18/12/2026"), QStringLiteral("02:00"),
                           QStringLiteral("O'Brien, Liam"), QStringLiteral("O'Brien, Liam")}));
    EXPECT_EQ(rowTexts(2).mid(0, 5),
              (QStringList{QStringLiteral("Thu, 17/12/2026"), QStringLiteral("08:00"), QString(),
                           QStringLiteral("09:00"),
                           QStringLiteral("Control\u00A0O'Brien, Liam; x-ray")}));
    // The cell map: appointment, person and presence mark; the columns in use.
    EXPECT_EQ(cell(1, kAdler, 0), night);
    EXPECT_EQ(cell(1, kNurse, 0), night);
    EXPECT_EQ(cell(2, kAdler, 0), morning);
    EXPECT_EQ(cell(2, kAdler, 1), 12);
    EXPECT_EQ(cell(2, kAdler, 2), 1);
    EXPECT_EQ(cell(2, kNurse, 0), 0);
    EXPECT_EQ(cell(0, kAdler, 1), 3);
    EXPECT_EQ(cell(0, kAdler, 2), -1);
    EXPECT_EQ(cell(0, kRoom, 2), 0);
    // The room books nothing listed: its column is hidden. The type's colour fills the cell.
    EXPECT_EQ(grid().colWidth(kRoom), 0);
    EXPECT_GT(grid().colWidth(kAdler), 0);
    EXPECT_EQ(backColor(1, kAdler), 0xEEEEEE);
    EXPECT_TRUE(grid().effectiveFont(2, kAdler).bold());

    // The print holds the title, a day heading padded with 50 underscores, then one line per
    // appointment. Each line gives the times, the text, ">" and each booked resource's name
    // followed by ", ".
    EXPECT_EQ(printLines(),
              (QStringList{QStringLiteral("Found"),
                           QStringLiteral("\r\nThu, 17/12/2026  ") + QString(50, QLatin1Char('_')),
                           QStringLiteral("22:00 - 18/12/2026 02:00    O'Brien, Liam >   "
                                          "Dr. Adler, Nurse, "),
                           QStringLiteral("08:00 - 09:00    Control\u00A0O'Brien, Liam; x-ray >   "
                                          "Dr. Adler, ")}));

    // A refill keeps the condition and its value and shows what was added since.
    addAppointment(QStringLiteral("2026-12-20 08:00"), QStringLiteral("2026-12-20 09:00"),
                   QStringLiteral("D5;"), 12);
    // Fill_SQLTable reruns the stored condition: person 12's new D5 appointment adds a fourth row
    // and brings the room column back.
    overview::Fill_SQLTable(window());
    EXPECT_EQ(grid().rows(), 4);
    EXPECT_GT(grid().colWidth(kRoom), 0);
}

// Person 10's three appointments under each span. The one at 11:00 on the 16th ended before noon,
// yet it is listed under both "future" and "past" because it ends today.
TEST_F(AppointmentListTest, TimeSpansNarrowTheConditionAndOrderTheList) {
    const int past = addAppointment(QStringLiteral("2026-12-16 11:00"),
                                    QStringLiteral("2026-12-16 11:30"), QStringLiteral("D3;"), 10);
    const int later = addAppointment(QStringLiteral("2026-12-18 09:00"),
                                     QStringLiteral("2026-12-18 09:30"), QStringLiteral("D3;"), 10);
    const int soon = addAppointment(QStringLiteral("2026-12-17 09:00"),
                                    QStringLiteral("2026-12-17 09:30"), QStringLiteral("D3;"), 10);
    const core::SqlCondition person{QStringLiteral("Patient_Id = ?"), {10}};
    // Every appointment here books D3, so value 0 of the kAdler column gives each row's id from
    // row 1 down.
    const auto ids = [this] {
        QList<int> list;
        for (int r = 1; r < grid().rows(); ++r) {
            list.append(cell(r, kAdler, 0));
        }
        return list;
    };
    showCondition(person, 1);
    // "future" holds what ends today or later, oldest first.
    EXPECT_EQ(ids(), (QList<int>{past, soon, later}));
    // The next fill takes its span from the checked radio button.
    window().optTimeSpan[2]->setChecked(true);
    overview::Fill_SQLTable(window());
    EXPECT_EQ(ids(), (QList<int>{past}));
    window().optTimeSpan[0]->setChecked(true);
    overview::Fill_SQLTable(window());
    EXPECT_EQ(ids(), (QList<int>{later, soon, past}));

    // Nothing matches: text 404, with 405 under "future".
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("No matching appointments found."));
        // Under span 0 the empty result gives the plain text, without the hint about the options.
        showCondition({QStringLiteral("Patient_Id = ?"), {11}}, 0);
        EXPECT_FALSE(prompts.messages().at(0).contains(QStringLiteral("options on top left")));
    }
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("options on top left"));
        window().optTimeSpan[1]->setChecked(true);
        overview::Fill_SQLTable(window());
    }
    // The empty fill leaves only the header row and hides the resource column.
    EXPECT_EQ(grid().rows(), 1);
    EXPECT_EQ(grid().colWidth(kAdler), 0);
}

// 151 matching appointments give 150 data rows plus the header, and the status line asks for a new
// starting date.
TEST_F(AppointmentListTest, TheListStopsAt150RowsAndHintsFrom100) {
    for (int i = 0; i < 151; ++i) {
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 08:15"),
                       QStringLiteral("D3;"), 10);
    }
    showCondition({QStringLiteral("Patient_Id = ?"), {10}}, 1);
    EXPECT_EQ(grid().rows(), 151);
    EXPECT_EQ(status(), QStringLiteral("later appointments : select new starting date"));
}

// Searching "muster" matches person 10's surname, the surname "Musterer", the company "Muster
// GmbH" and the info "ring muster". Person 11's appointment without that info is left out, as is
// the one that ended on the 15th. The overnight one ending on the 16th stays, and equal starts
// fall back to id order, so surname comes before longer.
TEST_F(AppointmentListTest, ATypedSurnameListsTheMatchingFutureInOrderOfStartAndId) {
    data_.row(QStringLiteral("Patienten"),
              {{QStringLiteral("Kennummer"), 13},
               {QStringLiteral("Nachname"), QStringLiteral("Musterer")},
               {QStringLiteral("Vorname"), QStringLiteral("Jan")}});
    data_.row(QStringLiteral("Patienten"),
              {{QStringLiteral("Kennummer"), 14},
               {QStringLiteral("Nachname"), QStringLiteral("Klein")},
               {QStringLiteral("Firma"), QStringLiteral("Muster GmbH")}});
    const auto add = [this](const char* begin, const char* end, int person,
                            const QString& info = QString()) {
        return addAppointment(QString::fromLatin1(begin), QString::fromLatin1(end),
                              QStringLiteral("D3;"), person, 0, false, info);
    };
    // Today is the 16th: the future holds what ends on the 16th or later.
    const int surname = add("2026-12-17 08:00", "2026-12-17 08:30", 10);
    const int longer = add("2026-12-17 08:00", "2026-12-17 08:15", 13);
    const int note = add("2026-12-17 07:45", "2026-12-17 08:00", 11, QStringLiteral("ring muster"));
    add("2026-12-17 07:00", "2026-12-17 07:15", 11);
    add("2026-12-15 09:00", "2026-12-15 10:00", 10);
    const int overnight = add("2026-12-15 22:00", "2026-12-16 01:00", 10);
    const int company = add("2026-12-18 09:00", "2026-12-18 09:30", 14);
    QList<int> expected{overnight, note, surname, longer, company};
    // More at one time than the list shows: the first by id.
    for (int i = 0; i < 150; ++i) {
        const int id = add("2026-12-19 08:00", "2026-12-19 08:15", 10);
        // Five are expected already, so only the first 145 of the equal appointments on the 19th
        // fit under kConditionListRows.
        if (expected.size() < overview::kConditionListRows)
            expected << id;
    }

    showCondition(calendar::AppointmentSearchCondition(QStringLiteral("muster")), 1);
    QList<int> shown;
    for (int r = 1; r < grid().rows(); ++r)
        shown << cell(r, kAdler, 0);
    EXPECT_EQ(shown, expected);
}

// With gBearbeiter_im_Tagesplan set, the operator installed as 2 "Anna" is appended to the text as
// "[::Anna]".
TEST_F(AppointmentListTest, MarksTextsAndInconsistentAppointments) {
    core::gBearbeiter_im_Tagesplan = true;
    model().op(2, QStringLiteral("Anna"));
    installModel();
    // Without a person: "*"; an empty text (a person without a record) shows "X".
    const int bare = addAppointment(QStringLiteral("2026-12-17 08:00"),
                                    QStringLiteral("2026-12-17 08:15"), QStringLiteral("D3;"));
    addAppointment(QStringLiteral("2026-12-17 09:00"), QStringLiteral("2026-12-17 09:15"),
                   QStringLiteral("D3;"), 99);
    const int lost = addAppointment(QStringLiteral("2026-12-17 10:00"),
                                    QStringLiteral("2026-12-17 10:15"), QStringLiteral("D99;"), 10);
    // Only the bare appointment gets operator 2, status -3 and a NULL presence.
    data_.database().execute(QStringLiteral("UPDATE Termine SET Bearbeiter_id = 2, Status_Id = -3, "
                                            "Anwesend = NULL WHERE Kennummer = ?"),
                             {bare});
    showCondition({QStringLiteral("Termine.Kennummer > ?"), {0}}, 1);
    EXPECT_EQ(text(1, kAdler), QStringLiteral("* [::Anna]"));
    // Person 99 has no record, so the empty name shows as a padded "X".
    EXPECT_EQ(text(2, kAdler), QStringLiteral("          X"));
    // The lost appointment books only D99, so its D3 cell stays empty, and its id appears in the
    // inconsistent list under Qt::UserRole.
    EXPECT_EQ(text(3, kAdler), QString());
    // The print line leaves the operator out.
    EXPECT_TRUE(printLines().at(2).startsWith(QStringLiteral("08:00 - 08:15    * >   ")));
    ASSERT_EQ(window().listInkonsistenteTermine->count(), 1);
    EXPECT_EQ(window().listInkonsistenteTermine->item(0)->data(Qt::UserRole).toInt(), lost);
    EXPECT_EQ(
        status(),
        QStringLiteral("There are appointments with missing resources associated. (See list...)"));
}

// The unknown column makes the fill fail. The grid keeps the header and one " ? " row, and only
// the title is printed.
TEST_F(AppointmentListTest, ARejectedConditionLeavesOneRowAndSaysSo) {
    addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                   QStringLiteral("D3;"), 10);
    showCondition({QStringLiteral("NoSuchColumn = ?"), {1}}, 0);
    EXPECT_EQ(grid().rows(), 2);
    EXPECT_EQ(text(1, 0), QStringLiteral(" ? "));
    EXPECT_EQ(status(), QStringLiteral("Error filling the table"));
    EXPECT_EQ(printLines(), QStringList{QStringLiteral("Found")});
}

// --- A person's appointments ----------------------------------------------------------

class PersonListTest : public AppointmentListTest {
  protected:
    // The price column must be added after the init lays out the columns and before the fill
    // writes prices into the last one.
    void showPerson(qint32 person) {
        overview::InitPatientenTermineTable(window());
        // The calendar window adds the price column to the layout.
        grid().setCols(grid().cols() + 1);
        overview::Fill_PatientenTermineTable(window(), person);
    }
    int priceCol() { return grid().cols() - 1; }
};

// Methods 7 and 8 cost 300000 and 125000. The first appointment books both, 425000, shown as
// £42.50. The second books method 7 only, £30.00, and the third books neither, leaving its cell
// empty. The sum row adds them to 725000, £72.50, making five rows with the header.
TEST_F(PersonListTest, PricesAddUpInTheSumRow) {
    model().model().gMethods[7].Preis = 300000;
    model().method(8, QStringLiteral("Sauna"));
    model().model().gMethods[8].Preis = 125000;
    model().model().gMethods[8].Notiz = QStringLiteral("towel");
    installModel();
    const int first =
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                       QStringLiteral("D3;U7;U8;"), 10, 2);
    addAppointment(QStringLiteral("2026-12-18 08:00"), QStringLiteral("2026-12-18 09:00"),
                   QStringLiteral("D5;U7;"), 10);
    addAppointment(QStringLiteral("2026-12-19 08:00"), QStringLiteral("2026-12-19 09:00"),
                   QStringLiteral("D4;"), 10);
    showPerson(10);

    ASSERT_EQ(grid().rows(), 5);
    EXPECT_EQ(grid().rowData(1), first);
    // The methods' names are joined by " + ", with the last method's note after a comma.
    EXPECT_EQ(text(1, kAdler), QStringLiteral("Control\u00A0 : Massage + Sauna, towel"));
    EXPECT_EQ(text(1, priceCol()), QStringLiteral("£42.50"));
    EXPECT_EQ(text(3, priceCol()), QString());
    EXPECT_EQ(text(4, 0), QStringLiteral("Summe"));
    EXPECT_EQ(text(4, priceCol()), QStringLiteral("£72.50"));
    EXPECT_EQ(cell(1, kAdler, 1), 10);
    // The price column's header is marked in use like a resource column.
    EXPECT_EQ(cell(0, priceCol(), 2), -1);
    EXPECT_GT(grid().colWidth(priceCol()), 0);
    EXPECT_EQ(window().PrintTitle, QStringLiteral("Schedule for Muster, Erika"));
    EXPECT_EQ(printLines().size(), 4);
    EXPECT_EQ(printLines().at(1),
              QStringLiteral("Thu\t17/12/2026  08:00    Control\u00A0 : Massage + Sauna, towel"
                             "> Dr. Adler "));
}

// gPatTerminDruckOhneRaum is set. The kept appointment also books room D5, shown as " ( )" in the
// grid, and its print line may keep or blank that text.
TEST_F(PersonListTest, PrintMarksKeepOnlyTheirLinesAndRoomsCanBeLeftOut) {
    core::gPatTerminDruckOhneRaum = true;
    const int kept =
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                       QStringLiteral("D3;D5;"), 10);
    addAppointment(QStringLiteral("2026-12-18 08:00"), QStringLiteral("2026-12-18 09:00"),
                   QStringLiteral("D3;"), 10);
    showPerson(10);
    EXPECT_EQ(printLines().size(), 3);
    EXPECT_TRUE(printLines().at(1).endsWith(QStringLiteral(" ( )> Dr. Adler ")) ||
                printLines().at(1).endsWith(QStringLiteral("    > Dr. Adler ")));
    EXPECT_EQ(text(1, kRoom), QStringLiteral(" ( )"));

    // Releasing the mouse on the first column of a row marks it; the next fill prints only
    // the marked rows. Releasing it there again removes the mark.
    ASSERT_EQ(grid().rowData(1), kept);
    // Sets the current and mouse cell to the row's first column and then sends a button-1 release,
    // as a click would.
    const auto releaseOnRow = [this](int row) {
        grid().setRow(row);
        grid().setCol(0);
        grid().setMouseCell(row, 0);
        window().MSFlexGrid1_MouseUp(1, 0, {});
    };
    releaseOnRow(1);
    // MarkedTerminIds lists each marked id followed by a comma.
    EXPECT_EQ(window().MarkedTerminIds, QString::number(kept) + QLatin1Char(','));
    // Marking and unmarking row 2 leaves only kept marked, so the refill prints the title and that
    // one line and colours its first cell.
    releaseOnRow(2);
    releaseOnRow(2);
    overview::Fill_PatientenTermineTable(window(), 10);
    EXPECT_EQ(printLines().size(), 2);
    EXPECT_EQ(backColor(1, 0), 0x00FF00);
    // The marks belong to one person's list: another person's list, shown while the list
    // stays, prints all its lines.
    addAppointment(QStringLiteral("2026-12-19 08:00"), QStringLiteral("2026-12-19 09:00"),
                   QStringLiteral("D3;"), 11);
    // A fill for person 11 drops person 10's marks, printing the title and its single line.
    overview::Fill_PatientenTermineTable(window(), 11);
    EXPECT_TRUE(window().MarkedTerminIds.isEmpty());
    EXPECT_EQ(printLines().size(), 2);
}

TEST_F(PersonListTest, MoreThan2000RowsEndWithTheOverflowRow) {
    // The 2001 inserts, one day apart, are committed in one transaction.
    db::Transaction transaction(data_.database());
    for (int i = 0; i < 2001; ++i) {
        data_.database().execute(
            QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Resources, Patient_Id, "
                           "Status_Id) VALUES (?, ?, 'D3;', 10, 0)"),
            {vb::Variant::fromDate(at(QStringLiteral("2026-12-17 08:00")) + i),
             vb::Variant::fromDate(at(QStringLiteral("2026-12-17 09:00")) + i)});
    }
    transaction.commit();
    showPerson(10);
    ASSERT_EQ(grid().rows(), 2002);
    // Only 2000 appointments are listed; row 2001 is the overflow row with its own back colour,
    // giving 2002 rows with the header.
    EXPECT_EQ(text(2001, kAdler), QStringLiteral("> 2000 rows overflow"));
    EXPECT_EQ(backColor(2001, kAdler), 0x00FFFF);
    // The click into the header's date column reverses the order.
    window().SortDescending = true;
    overview::Fill_PatientenTermineTable(window(), 10);
    EXPECT_EQ(text(1, 0), QStringLiteral("Tue, 08/06/2032"));
}

}  // namespace
