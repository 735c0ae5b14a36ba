// The master week of a new practice, as the pages tell the administrator and the receptionist:
// until it is chosen it is the week of the first start, an appointment opened on its cells in
// the appointment window is a pattern appointment that Delete frees instead of deleting, a
// second Delete removes the placeholder as Alt+Delete removes a pattern appointment, and a
// master week chosen before the first booking, as the example practice comes with it, leaves
// Delete deleting. Accept in the person window books an ordinary appointment also in the master
// week; a series books pattern appointments in any week unless its box is unticked.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "calendar/calendar_state.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "editor/frm_terminsuche.h"
#include "persons/frm_adressen.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "running_program.h"
#include "support/prompt_script.h"

namespace {

class MasterWeek : public RunningProgram {
  protected:
    void SetUp() override {
        RunningProgram::SetUp();
        // A Wednesday: the day plan of a working day, whatever day the test runs on.
        vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(8, 0)); });
    }
    void TearDown() override {
        vb::resetClock();
        RunningProgram::TearDown();
    }

    // The centre of the first slot of the first resource column in the day plan.
    QPoint firstCell() {
        const ui::GridModel& g = calendarWindow().grid();
        const int row = g.fixedRows();
        const int col = g.fixedCols();
        return {g.colPosPx(col) + g.colWidthPx(col) / 2, g.rowPosPx(row) + g.rowHeightPx(row) / 2};
    }

    // Books a new person into the cell `at` as the receptionist does: a double-click, the
    // name typed into Client with Enter, the new entry confirmed, Save. Tells whether the
    // appointment window had ticked the basic pattern box.
    bool book(const QString& name, QPoint at) {
        calendar::FrmTerminliste& w = calendarWindow();
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
        QApplication::processEvents();
        const bool pattern = appointment.chkBasicPattern->isChecked();
        PromptScript prompts;
        prompts.expectMessage("create the new entry", ui::vbOK);
        appointment.tbPatient->setFocus();
        QTest::keyClicks(appointment.tbPatient, name);
        QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
        QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
        QApplication::processEvents();
        return pattern;
    }

    // Selects the cell `at` and presses Delete, answering its question with OK; `told` is
    // the box expected after it, if any.
    void deleteAt(QPoint at, const QString& told = QString()) {
        calendar::FrmTerminliste& w = calendarWindow();
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        PromptScript prompts;
        prompts.expectMessage("Do you really want to delete this appointment?", ui::vbOK);
        if (!told.isEmpty())
            prompts.expectMessage(told, ui::vbOK);
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete);
        QApplication::processEvents();
    }

    // Chooses last week as the master week, as the administrator does before the first booking.
    void chooseLastWeek() {
        calendar::FrmTerminliste& w = calendarWindow();
        const vb::OleDate today = core::gCurrentDate;
        QTest::mouseClick(w.btnDateAddWeek[0], Qt::LeftButton);
        QTRY_COMPARE(core::gCurrentDate, today - 7);
        {
            PromptScript prompts;
            prompts.expectMessage("as master week?", ui::vbOK);
            w.menuSetMusterwoche->trigger();
        }
        QTest::mouseClick(w.btnDateAddWeek[1], Qt::LeftButton);
        QTRY_COMPARE(core::gCurrentDate, today);
    }
    // The mark of each appointment with a resource: -1 for a pattern appointment, 0 for an
    // ordinary one.
    QList<int> marks() {
        QList<int> basic;
        db::Recordset rs = core::gDB.openRecordset(
            QStringLiteral("SELECT Nz(Basic, 0) AS b FROM Termine WHERE Resources <> '' "
                           "ORDER BY Kennummer"));
        for (; !rs.eof(); rs.moveNext())
            basic << vb::CInt(rs.value(QStringLiteral("b")));
        return basic;
    }
    // The appointments with a resource (the day notes left out): person id each.
    QList<qint32> appointments() {
        QList<qint32> persons;
        db::Recordset rs = core::gDB.openRecordset(
            QStringLiteral("SELECT Patient_Id FROM Termine WHERE Resources <> '' "
                           "ORDER BY Kennummer"));
        for (; !rs.eof(); rs.moveNext())
            persons << vb::CLng(rs.value(QStringLiteral("Patient_Id")));
        return persons;
    }
};

TEST_F(MasterWeek, UntilItIsChosenDeleteFreesTheFirstWeeksBookingsAndASecondDeleteRemovesThem) {
    start();
    EXPECT_TRUE(book(QStringLiteral("Zander, Ida"), firstCell()))
        << "the first week is the master week";
    ASSERT_EQ(appointments().size(), 1);
    ASSERT_GT(appointments().first(), 1);

    deleteAt(firstCell(), core::LoadText(1144));
    EXPECT_EQ(appointments(), QList<qint32>{-1}) << "freed, kept as a placeholder";

    deleteAt(firstCell());
    EXPECT_TRUE(appointments().isEmpty()) << "the placeholder deleted";

    // Alt+Delete deletes a pattern appointment for good, without asking.
    EXPECT_TRUE(book(QStringLiteral("Yilmaz, Ada"), firstCell()));
    ASSERT_EQ(appointments().size(), 1);
    calendar::FrmTerminliste& w = calendarWindow();
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, firstCell());
    PromptScript prompts;
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete, Qt::AltModifier);
    EXPECT_TRUE(appointments().isEmpty());
}

// The example practice comes with its master week set before its examples: a booking this week
// is an ordinary appointment, and Delete deletes it.
TEST_F(MasterWeek, TheExamplePracticeBooksThisWeekAsAnOrdinaryAppointment) {
    start(QStringLiteral("EN"), true);
    const QList<qint32> examples = appointments();
    const QPoint cell = freeCell();
    EXPECT_FALSE(book(QStringLiteral("Zander, Ida"), cell));
    const QList<qint32> booked = appointments();
    ASSERT_EQ(booked.size(), examples.size() + 1);
    EXPECT_GT(booked.last(), 1);
    EXPECT_EQ(
        core::gDB
            .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine WHERE Basic <> 0"))
            .value(QStringLiteral("n"))
            .toDouble(),
        0);
    deleteAt(cell);
    EXPECT_EQ(appointments(), examples);
}

TEST_F(MasterWeek, AMasterWeekChosenBeforeTheFirstBookingLeavesDeleteDeleting) {
    start();
    chooseLastWeek();
    EXPECT_FALSE(book(QStringLiteral("Zander, Ida"), firstCell()));
    ASSERT_EQ(appointments().size(), 1);
    deleteAt(firstCell());
    EXPECT_TRUE(appointments().isEmpty());
}

// Accept in the person window with an empty cell of the master week selected books the person
// there as an ordinary appointment, which Delete deletes.
TEST_F(MasterWeek, AcceptFromThePersonWindowBooksAnOrdinaryAppointmentInTheMasterWeek) {
    start();
    core::gDB.execute(
        QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Brandt', 'Helga')"));
    calendar::FrmTerminliste& w = calendarWindow();
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, firstCell());
    w.menuPat->trigger();
    QApplication::processEvents();
    persons::FrmAdressen& person = persons::frmAdressen();
    person.tbSuche->setFocus();
    QTest::keyClicks(person.tbSuche, QStringLiteral("Brandt"));
    QTest::keyClick(person.tbSuche, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_GT(person.CurrentAdrId, 1);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to book the selected appointment for", ui::vbOK);
        QTest::mouseClick(person.btnPassData[0], Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_EQ(appointments(), QList<qint32>{person.CurrentAdrId});
    EXPECT_EQ(marks(), QList<int>{0});
    person.hide();
    deleteAt(firstCell());
    EXPECT_TRUE(appointments().isEmpty()) << "deleted, not freed";
}

// A series (days typed beside "repeat for") ticks the pattern box by itself, also outside the
// master week, and books a pattern appointment on each day; unticked after the days are typed,
// the box books ordinary ones.
TEST_F(MasterWeek, ASeriesBooksPatternAppointmentsUnlessItsBoxIsUntickedAfterItsDays) {
    start();
    chooseLastWeek();
    const ui::GridModel& g = calendarWindow().grid();
    for (const bool untick : {false, true}) {
        SCOPED_TRACE(untick ? "unticked" : "as the window ticks it");
        const int row = g.fixedRows() + (untick ? 2 : 0);
        const int col = g.fixedCols();
        const QPoint cell(g.colPosPx(col) + g.colWidthPx(col) / 2,
                          g.rowPosPx(row) + g.rowHeightPx(row) / 2);
        calendar::FrmTerminliste& w = calendarWindow();
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
        QApplication::processEvents();
        ASSERT_TRUE(appointment.isVisible());
        EXPECT_FALSE(appointment.chkBasicPattern->isChecked()) << "not in the master week";
        if (appointment.tbRepeatDays->isHidden() || !appointment.tbRepeatDays->isVisible())
            QTest::mouseClick(appointment.btnShowReserveDetails, Qt::LeftButton);
        appointment.tbRepeatDays->setFocus();
        QTest::keyClicks(appointment.tbRepeatDays, QStringLiteral("2"));
        EXPECT_TRUE(appointment.chkBasicPattern->isChecked()) << "ticked by the days";
        if (untick)
            QTest::mouseClick(appointment.chkBasicPattern, Qt::LeftButton);
        const qsizetype before = marks().size();
        PromptScript prompts;
        prompts.expectMessage("repeating appointments", ui::vbOK)
            .expectMessage("multiple booking was executed", ui::vbOK);
        QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
        QApplication::processEvents();
        const QList<int> booked = marks().mid(before);
        EXPECT_EQ(booked, QList<int>(3, untick ? 0 : -1));
    }
}

}  // namespace
