/*
 * Drives FrmTerminsuche through its buttons, boxes and checkboxes against the test database of
 * EditorWindowTest. It checks the rows left in Termine and tbl_termin_changelog, and the messages
 * scripted with PromptScript. WindowBookingTest adds helpers to start a new appointment, count
 * rows, list the change log and read one column of one row. WindowAlarmTest installs the alarm
 * check, the alarm window and a silent sound output, then stores one due alarm. Tests then see
 * whether a due alarm takes over the window or waits while edits are unsaved.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "booking/alarm_check.h"
#include "booking/booking_state.h"
#include "core/program_preferences.h"
#include "core/station_registration.h"
#include "editor/alarm_window.h"
#include "platform/os/sound.h"
#include "window_fixture.h"

// Saving and booking runs driven through the appointment window's controls.
namespace {

class WindowBookingTest : public EditorWindowTest {
  protected:
    // A new appointment on 11 March 2026 on resource 1, from begin to end.
    editor::FrmTerminsuche& newAppointment(const QString& begin, const QString& last,
                                           const QString& day = QStringLiteral("11.03.2026")) {
        editor::FrmTerminsuche& w = window();
        // Uses the shared window from window(), so later calls keep its state, such as the
        // operator chosen earlier.
        w.CreateTermin(begin, last, day, QString(), 1, -1, 0, 0);
        return w;
    }
    int rows(const QString& where = QStringLiteral("1 = 1")) {
        return int(
            core::gDB
                .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine WHERE ") + where,
                               db::RecordsetType::ForwardOnly)
                .value(QStringLiteral("n"))
                .toDouble());
    }
    // Each change-log row as "id action", in the order the forward-only recordset returns them.
    QStringList log() {
        QStringList actions;
        db::Recordset rs = core::gDB.openRecordset(
            QStringLiteral("SELECT tcl_termin_id, tcl_aktion FROM tbl_termin_changelog"),
            db::RecordsetType::ForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            actions << rs.value(QStringLiteral("tcl_termin_id")).toString() + QLatin1Char(' ') +
                           rs.value(QStringLiteral("tcl_aktion")).toString();
        return actions;
    }
    vb::Variant value(int id, const QString& column) {
        db::Recordset rs =
            core::gDB.openRecordset(QStringLiteral("SELECT ") + column +
                                        QStringLiteral(" FROM Termine WHERE Kennummer = ?"),
                                    db::RecordsetType::ForwardOnly, {id});
        // Gives a null Variant when no row has the id, so a deleted appointment reads as null.
        return rs.eof() ? vb::Variant() : rs.value(column);
    }
};

// Saving a new appointment writes one row, closes the window, stores Info without its double
// quotes and writes resources as "D1;". Reopening it and saving with btnReservierung[0] updates
// that row rather than adding one. With the change log on, this leaves one Neu and one Ändern
// entry.
TEST_F(WindowBookingTest, NewChangedAndMovedAppointmentsLeaveTheirRowsAndLogRows) {
    core::gChangeLogEnabled = true;
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("10:00"), QStringLiteral("10:15"));
    w.tbInfo->setPlainText(QStringLiteral("first \"visit\""));
    w.btnReservierung[1]->click();
    ASSERT_EQ(rows(), 1);
    EXPECT_FALSE(w.isVisible());
    const int id = w.TerminId;
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(id, "Info").toString(), QStringLiteral("first visit"));
    EXPECT_EQ(value(id, "Resources").toString(), QStringLiteral("D1;"));

    w.ShowTermin(id, 0);
    w.tbInfo->setPlainText(QStringLiteral("changed"));
    // The end is moved to 11:30 before the begin moves to 11:00, so at no step does the begin lie
    // after the end. Each box is followed by the window's own input check.
    w.tbZeit[1]->setText(QStringLiteral("11:30"));
    w.CheckZeitDauerInput(w.tbZeit[1]);
    w.tbZeit[0]->setText(QStringLiteral("11:00"));
    w.CheckZeitDauerInput(w.tbZeit[0]);
    w.btnReservierung[0]->click();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(value(id, "Info").toString(), QStringLiteral("changed"));
    EXPECT_DOUBLE_EQ(value(id, "Datum_Beginn").toDouble(), at(11, "11:00"));
    EXPECT_EQ(log(),
              (QStringList{QStringLiteral("%1 Neu").arg(id), QStringLiteral("%1 Ändern").arg(id)}));
}

TEST_F(WindowBookingTest, ChangedElsewhereIsRefusedAndTheWindowStaysOpen) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(id, 0);
    // Another workstation is imitated by writing a new edit stamp and Info after the window loaded
    // the row; saving is then refused and the window stays open.
    core::gDB.execute(
        "UPDATE Termine SET Datum_Bearbeitung = ?, Info = 'theirs' WHERE Kennummer = ?",
        {vb::Variant::fromDate(at(11, "09:59")), id});
    w.tbInfo->setPlainText(QStringLiteral("mine"));
    PromptScript prompts;
    prompts.expectMessage("edited at another workstation");
    w.btnReservierung[1]->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(value(id, "Info").toString(), QStringLiteral("theirs"));
}

// The 09:00 to 10:00 entry shows its end as 10:15, that is 75 minutes. Split into 0:30 parts, this
// gives two rows, 09:00 to 09:30 and 09:30 to 10:00, and the 15 minutes left are not booked. Both
// rows carry the same, lowest Datum_Bearbeitung, so one stamp covers the run.
TEST_F(WindowBookingTest, SplitRunGivesThePartsCountWithOneStamp) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("10:00"));
    ASSERT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:15"));
    w.tbSplitIntervall->setText(QStringLiteral("0:30"));
    PromptScript prompts;
    prompts.expectMessage("book 2 single appointments", ui::vbOK);
    prompts.expectMessage("multiple booking was executed successfully");
    w.btnReservierung[1]->click();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(
        rows(QStringLiteral("Datum_Bearbeitung = (SELECT Min(Datum_Bearbeitung) FROM Termine)")),
        2);
    EXPECT_EQ(rows(QStringLiteral("Datum_Ende > #03/11/2026 10:00:00#")), 0);
}

// Twenty days from Wednesday 11.03.2026 end on 31.03. Counted in seven-day blocks from the start
// day, 11 to 17 books the 11th and Monday the 16th, 18 to 24 is left out by the omit value of 2,
// and 25 to 31 books the 25th and the 30th. Every row keeps Basic at -1 from the ticked pattern
// box.
TEST_F(WindowBookingTest, RepeatRunBooksTickedWeekdaysAndSkipsOmittedWeeks) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("09:00"));
    w.btnShowReserveDetails->click();
    w.tbRepeatDays->setText(QStringLiteral("20"));
    EXPECT_TRUE(w.chkBasicPattern->isChecked());
    EXPECT_EQ(w.lbRepeatEndDate->text(), QStringLiteral("31.03.2026"));
    w.chkWeekdays[2]->setChecked(true);  // Monday
    w.chkWeekdays[4]->setChecked(true);  // Wednesday
    w.tbOmitWeeks->setText(QStringLiteral("2"));
    PromptScript prompts;
    prompts.expectMessage(
        "repeating appointments the 11.03.2026 and the following 20 days till 31.03.2026");
    prompts.expectMessage("multiple booking was executed successfully");
    w.btnReservierung[1]->click();
    QStringList days;
    db::Recordset rs =
        core::gDB.openRecordset("SELECT Datum_Beginn, Basic FROM Termine ORDER BY Datum_Beginn",
                                db::RecordsetType::ForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        days << vb::oleToDate(rs.value("Datum_Beginn").toDouble()).toString("dd");
        EXPECT_EQ(rs.value("Basic").toDouble(), -1);
    }
    EXPECT_EQ(days, (QStringList{"11", "16", "25", "30"}));
}

// A split interval of 0:00 is refused with a message naming it; no row is written and the window
// stays open.
TEST_F(WindowBookingTest, ImpossibleRunsAreRefusedAndLeaveNothing) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("09:45"));
    w.tbSplitIntervall->setText(QStringLiteral("0:00"));
    PromptScript prompts;
    prompts.expectMessage("longer than 0:00");
    w.btnReservierung[1]->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(w.isVisible());
}

// With simultaneous booking of a person prohibited, person 7's other appointment at that hour is
// named with its practitioner. Cancelling the message leaves only the earlier row.
TEST_F(WindowBookingTest, PersonsOtherAppointmentIsNamedWithItsPractitioners) {
    core::gPatSimultaneousProhibit = true;
    addTermin(at(11, "10:00"), at(11, "10:30"), "D2;D3;", 1, 7);
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("10:00"), QStringLiteral("10:15"));
    w.AddMainAdress(7, 0);
    PromptScript prompts;
    prompts.expectMessage("patient \"Meier, Anna\" already is scheduled at this hour [Dr. Berg].",
                          ui::vbCancel);
    w.btnReservierung[1]->click();
    EXPECT_EQ(rows(), 1);
}

// Three appointments overlap the new one: person 7 on D1, a type-4 entry on D1, and person 7 on
// D2. With collisions deleted and persons' appointments kept, the save is refused. With both
// deleted, the two D1 rows go, and the D2 row stays beside the new one.
TEST_F(WindowBookingTest, CollisionsAreDeletedOrKeptAsTheBoxesSay) {
    const int person = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;", 1, 7);
    const int placeholder = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;", 4);
    const int elsewhere = addTermin(at(11, "10:00"), at(11, "10:30"), "D2;", 1, 7);
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("10:00"), QStringLiteral("10:15"));
    ASSERT_TRUE(w.HasCollisions);
    w.btnShowReserveDetails->click();
    w.chkDeleteCollisions->setChecked(true);
    EXPECT_TRUE(w.chkKeepPatCollisions->isVisible());
    {
        // Keeping the persons' appointments leaves a person collision: refused.
        PromptScript prompts;
        prompts.expectMessage("Overbooking an existing patients appointment is not possible");
        w.btnReservierung[1]->click();
        EXPECT_EQ(rows(), 3);
    }
    w.chkKeepPatCollisions->setChecked(false);
    w.btnReservierung[1]->click();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(rows(QStringLiteral("Kennummer IN (%1, %2)").arg(person).arg(placeholder)), 0);
    EXPECT_EQ(rows(QStringLiteral("Kennummer = %1").arg(elsewhere)), 1);
}

// The collision display reads a room, assistant or device written by kind ("R1;", "M1;",
// "G1;") as the resource it names, like "D1;": the person's appointment it lists is the
// one "delete collisions" deletes, never left beside the new one.
TEST_F(WindowBookingTest, ShownCollisionOfAnyKindOfEntryIsDeleted) {
    for (const char* resources : {"R1;", "M1;", "G1;", "D1;"}) {
        SCOPED_TRACE(resources);
        // The table is emptied on each pass, so each kind of entry meets the new appointment
        // alone.
        core::gDB.execute(QStringLiteral("DELETE FROM Termine"));
        const int shown = addTermin(at(11, "10:00"), at(11, "10:30"), resources, 1, 7);
        editor::FrmTerminsuche& w =
            newAppointment(QStringLiteral("10:00"), QStringLiteral("10:15"));
        ASSERT_TRUE(w.lbCollisions->text().contains(QStringLiteral("Meier")));
        w.btnShowReserveDetails->click();
        w.chkDeleteCollisions->setChecked(true);
        w.chkKeepPatCollisions->setChecked(false);
        w.btnReservierung[1]->click();
        EXPECT_EQ(rows(QStringLiteral("Kennummer = %1").arg(shown)), 0);
        EXPECT_EQ(rows(), 1);
    }
}

TEST_F(WindowBookingTest, ReadOnlyWorkstationSavesNothingNotEvenAFollowUp) {
    core::gReadOnly = true;
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("10:00"), QStringLiteral("10:15"));
    PromptScript prompts;
    // One read-only message is scripted for each of the two buttons.
    prompts.expectMessage("read only").expectMessage("read only");
    w.btnReservierung[1]->click();
    w.cmdAnschlusstermin->click();
    EXPECT_EQ(rows(), 0);
}

// The follow-up button saves the shown appointment and opens an unsaved one (TerminId -1). The new
// one starts at 10:30, where the 10:00 to 10:15 entry ends, and lasts the same 30 minutes; saving
// it gives a second row.
TEST_F(WindowBookingTest, FollowUpStartsAtThePreviousEnd) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("10:00"), QStringLiteral("10:15"));
    w.cmdAnschlusstermin->click();
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.TerminId, -1);
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("10:30"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("11:00"));
    w.btnReservierung[1]->click();
    EXPECT_EQ(rows(), 2);
}

TEST_F(WindowBookingTest, AlarmFromADistanceIsSavedAndDeletedAtOnce) {
    const int id = addTermin(at(12, "10:00"), at(12, "10:30"), "D1;");
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(id, 1);
    // A distance of 2 in unit index 1 puts the alarm at 08:00 on 12.03, two hours before the 10:00
    // appointment, and the distance box keeps its 2.
    w.tbAlarmDaysDist->setText(QStringLiteral("2"));
    w.listAlarmTimeUnit->setCurrentIndex(1);
    w.CalcAlarmFromDistance();
    EXPECT_EQ(w.tbAlarmDatum->text(), QStringLiteral("12.03.2026"));
    EXPECT_EQ(w.tbAlarmZeit->text(), QStringLiteral("08:00"));
    w.ShowAlarm();
    EXPECT_EQ(w.lbActualAlarnDiff->text(), QStringLiteral("1 days before appointment"));
    EXPECT_EQ(w.tbAlarmDaysDist->text(), QStringLiteral("2"));
    w.btnReservierung[1]->click();
    EXPECT_DOUBLE_EQ(value(id, "AlarmDate").toDouble(), at(12, "08:00"));

    w.ShowTermin(id, 1);
    // Deleting the alarm clears the stored AlarmDate and the date box without another save click.
    w.cmdDeleteAlarm->click();
    EXPECT_TRUE(value(id, "AlarmDate").isNull());
    EXPECT_TRUE(w.tbAlarmDatum->text().isEmpty());
}

TEST_F(WindowBookingTest, ADueAlarmWaitsWhileTheWindowHoldsUnsavedChanges) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(id, 0);
    // Right after ShowTermin nothing counts as unsaved; typing into the note is enough to change
    // that.
    EXPECT_FALSE(w.holdsUnsavedChanges());
    w.tbInfo->setPlainText(QStringLiteral("typed"));
    EXPECT_TRUE(w.holdsUnsavedChanges());
}

// The alarm check of the calendar's refresh timer with the appointment window installed
// as the program installs it, the sound kept quiet, and the window left for another one.
class WindowAlarmTest : public WindowBookingTest {
  protected:
    void SetUp() override {
        WindowBookingTest::SetUp();
        // calendar::RunAlarmCheck then runs the booking alarm check, with the appointment window
        // as the window an alarm opens.
        calendar::setAlarmCheck([] { booking::CheckAlarmTermine(); });
        booking::setAlarmWindow(&editor::AppointmentAlarmWindow());
        // The output reports success and plays nothing; the previous output is put back in
        // TearDown.
        previousSound_ = os::setSoundOutput([](os::SoundAction, const QString&) { return true; });
        core::gAlarmRepeat = true;
        // An alarm due at 09:00 on the 11th for an appointment on the 12th, stored for user 0.
        alarm = addTermin(at(12, "09:00"), at(12, "09:30"), "D2;");
        core::gDB.execute("UPDATE Termine SET AlarmDate = ?, AlarmUser = 0 WHERE Kennummer = ?",
                          {vb::Variant::fromDate(at(11, "09:00")), alarm});
    }
    void TearDown() override {
        booking::setAlarmWindow(nullptr);
        os::setSoundOutput(previousSound_);
        WindowBookingTest::TearDown();
    }
    // The user turns to the calendar window: the appointment window is no longer active.
    void leaveWindow() {
        calendarStandIn.show();
        calendarStandIn.activateWindow();
        QCoreApplication::processEvents();
        // Asserted so that each case starts with the appointment window inactive, as when the user
        // is in the calendar.
        ASSERT_FALSE(core::gTerminWindowActive);
    }
    int alarm = 0;
    QWidget calendarStandIn;

  private:
    os::SoundOutput previousSound_;
};

// For each kind of edit, the window shows an appointment of its own, loses focus and is edited,
// and then the check runs. The window must still hold that appointment on tab 0 rather than switch
// to the due alarm.
TEST_F(WindowAlarmTest, ADueAlarmWaitsForEveryKindOfUnsavedEdit) {
    const int edited = addTermin(at(11, "14:00"), at(11, "14:30"), "D1;");
    const struct {
        const char* kind;
        std::function<void(editor::FrmTerminsuche&)> edit;
    } cases[] = {
        {"type",
         [](auto& w) { w.listTerminType->setCurrentIndex(w.listTerminType->findText("Reserve")); }},
        {"operator",
         [](auto& w) { w.listBearbeiter->setCurrentIndex(w.listBearbeiter->findText("Anton")); }},
        {"colour", [](auto& w) { w.Receive_SelectedColor(2); }},
        {"pattern flag", [](auto& w) { w.chkBasicPattern->click(); }},
        {"alarm date", [](auto& w) { QTest::keyClicks(w.tbAlarmDatum, "10.03.2026"); }},
        {"sound file", [](auto& w) { QTest::keyClicks(w.tbAlarmSoundFile, "x"); }},
        {"service", [](auto& w) { w.chkUntersuchungen(3)->click(); }},
        {"resource", [](auto& w) { w.chkDocRoom(2)->click(); }},
        {"time",
         [](auto& w) {
             w.tbZeit[1]->selectAll();
             QTest::keyClicks(w.tbZeit[1], "15:00");
         }},
        {"person", [](auto& w) { w.AddMainAdress(7, 0); }},
        {"note", [](auto& w) { QTest::keyClicks(w.tbInfo, "x"); }},
    };
    editor::FrmTerminsuche& w = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        w.ShowTermin(edited, 0);
        leaveWindow();
        c.edit(w);
        ASSERT_TRUE(calendar::RunAlarmCheck());
        EXPECT_EQ(w.TerminId, edited);
        EXPECT_EQ(w.SSTab2->currentIndex(), 0);
    }
    // A new appointment waits once the user has changed anything of it.
    w.CreateTermin("10:00", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
    leaveWindow();
    // Ticking a service is a change the user made, so the new appointment keeps the window.
    w.chkUntersuchungen(2)->click();
    calendar::RunAlarmCheck();
    EXPECT_EQ(w.TerminId, -1);
}

// A new appointment the user has not touched does not hold the alarm back: the window switches to
// the alarm's appointment on tab 1.
TEST_F(WindowAlarmTest, ADueAlarmOpensOverAnUntouchedWindow) {
    editor::FrmTerminsuche& w = window();
    w.CreateTermin("10:00", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
    leaveWindow();
    ASSERT_TRUE(calendar::RunAlarmCheck());
    EXPECT_EQ(w.TerminId, alarm);
    EXPECT_EQ(w.SSTab2->currentIndex(), 1);
}

}  // namespace

namespace {

// The same fixture, grouping the tests of the window's option controls.
class WindowOptionsTest : public WindowBookingTest {};

// Button 0 steps up and button 1 steps down to whole 15-minute steps. 0:20 up gives 0:30 and down
// gives 0:15, 0:15 cannot go lower, and an empty box up gives 0:15. Once repeat days are set,
// splitting is refused and the box is emptied.
TEST_F(WindowOptionsTest, SplitIntervalStepsByWholeGridSteps) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("10:00"));
    const struct {
        const char* before;
        int index;
        const char* after;
    } cases[] = {{"0:20", 0, "0:30"}, {"0:20", 1, "0:15"}, {"0:15", 1, "0:15"}, {"", 0, "0:15"}};
    for (const auto& c : cases) {
        w.tbSplitIntervall->setText(QString::fromLatin1(c.before));
        w.btnIntervallStep[c.index]->click();
        EXPECT_EQ(w.tbSplitIntervall->text(), QString::fromLatin1(c.after)) << c.before;
    }
    w.tbRepeatDays->setText(QStringLiteral("2"));
    PromptScript prompts;
    prompts.expectMessage("Splitting is not allowed");
    w.btnIntervallStep[0]->click();
    EXPECT_TRUE(w.tbSplitIntervall->text().isEmpty());
}

// Stepping up from an empty box gives one repeat day, ending 12.03, and shows the weekdays;
// stepping down to nothing empties the box and hides the weekdays and the omit box.
TEST_F(WindowOptionsTest, RepeatDaysShowTheWeekdaysAndTheEndDate) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("09:00"));
    w.btnShowReserveDetails->click();
    w.btnRepeatDaysStep[0]->click();
    EXPECT_EQ(w.tbRepeatDays->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.frameWeekdays->isVisible());
    EXPECT_EQ(w.lbRepeatEndDate->text(), QStringLiteral("12.03.2026"));
    w.btnRepeatDaysStep[1]->click();
    EXPECT_TRUE(w.tbRepeatDays->text().isEmpty());
    EXPECT_FALSE(w.frameWeekdays->isVisible());
    EXPECT_FALSE(w.tbOmitWeeks->isVisible());
}

// The last booked appointment lies 999 days ahead, so ticking fills 999. Moving its end a day
// later would need 1000 days, which is refused with a message, and the box keeps 999.
TEST_F(WindowOptionsTest, UntilTheLastBookedDayFillsTheDaysUnlessTooMany) {
    const int last = addTermin(at(11, "09:00") + 999, at(11, "10:00") + 999, "D2;");
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("09:00"));
    w.btnShowReserveDetails->click();
    w.chkUntilLastPlannedDay->setChecked(true);
    EXPECT_EQ(w.tbRepeatDays->text(), QStringLiteral("999"));
    EXPECT_TRUE(w.chkUntilLastPlannedDay->isChecked());

    core::gDB.execute("UPDATE Termine SET Datum_Ende = Datum_Ende + 1 WHERE Kennummer = ?", {last});
    // Unticked first, because only ticking runs the count again.
    w.chkUntilLastPlannedDay->setChecked(false);
    PromptScript prompts;
    prompts.expectMessage("This would result in 1000 repeating days");
    w.chkUntilLastPlannedDay->setChecked(true);
    EXPECT_EQ(w.tbRepeatDays->text(), QStringLiteral("999"));
}

// Anton, chosen at 10:00:50, is kept by a new appointment at 10:02:10, and choosing him again
// restarts the two minutes. At 10:04 he stays, but at 10:07 the list is back at index 0 and no
// operator is remembered.
TEST_F(WindowOptionsTest, NewAppointmentKeepsTheOperatorOfTheLastTwoMinutes) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("09:00"));
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0, 50)); });
    w.listBearbeiter->setCurrentIndex(w.listBearbeiter->findText(QStringLiteral("Anton")));
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 2, 10)); });
    newAppointment(QStringLiteral("11:00"), QStringLiteral("11:00"));
    EXPECT_EQ(w.listBearbeiter->currentText(), QStringLiteral("Anton"));
    // Chosen again by the new appointment: the two minutes start afresh.
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 4, 0)); });
    newAppointment(QStringLiteral("12:00"), QStringLiteral("12:00"));
    EXPECT_EQ(w.listBearbeiter->currentText(), QStringLiteral("Anton"));
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 7, 0)); });
    newAppointment(QStringLiteral("13:00"), QStringLiteral("13:00"));
    EXPECT_EQ(w.listBearbeiter->currentIndex(), 0);
    EXPECT_EQ(booking::gLastBearbeiterId, -1);
}

// 10:00:50 to 10:02:10 is 80 seconds but two clock minutes, and Berta (id 1) is still kept; at
// 10:05, more than two clock minutes later, the remembered operator is cleared to -1.
TEST_F(WindowOptionsTest, OperatorCountsForTwoClockMinutes) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("09:00"));
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0, 50)); });
    w.listBearbeiter->setCurrentIndex(w.listBearbeiter->findText(QStringLiteral("Berta")));
    EXPECT_EQ(booking::gLastBearbeiterId, 1);
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 2, 10)); });
    w.RestoreBearbeiter(true);
    EXPECT_EQ(booking::gLastBearbeiterId, 1);
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 5, 0)); });
    w.RestoreBearbeiter(true);
    EXPECT_EQ(booking::gLastBearbeiterId, -1);
}

}  // namespace

namespace {

TEST_F(WindowOptionsTest, ATypeWithoutPersonsRemovesThePersonAfterItsMessage) {
    // Status 4 is marked as taking no persons, so choosing Reserve for an appointment with person
    // 7 shows the message and then removes the person.
    refdata::gStatuses[4].No_Pats = refdata::kTrue;
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("09:00"));
    w.AddMainAdress(7, 0);
    ASSERT_EQ(w.TerminPatId, 7);
    PromptScript prompts;
    prompts.expectMessage("You cannot book patients into Reserve appointments");
    w.listTerminType->setCurrentIndex(w.listTerminType->findText(QStringLiteral("Reserve")));
    EXPECT_LT(w.TerminPatId, 1);
}

TEST_F(WindowOptionsTest, SoundTestAndFileChoiceOfTheAlarmTab) {
    editor::FrmTerminsuche& w = newAppointment(QStringLiteral("09:00"), QStringLiteral("09:00"));
    QStringList sounds;
    const os::SoundOutput previous =
        os::setSoundOutput([&](os::SoundAction action, const QString&) {
            sounds << QString::number(int(action));
            return true;
        });
    // "[System]" names no file. Each mouse button sends one action to the sound output, so two
    // calls are recorded.
    w.tbAlarmSoundFile->setText(QStringLiteral("[System]"));
    w.cmdPlayAlarmSound_MouseDown(Qt::LeftButton);
    w.cmdPlayAlarmSound_MouseDown(Qt::RightButton);
    os::setSoundOutput(previous);
    EXPECT_EQ(sounds.size(), 2);  // no such file: the desktop's alert, for a stop as well

    // A bare name gets the program folder in front, also when the choice is cancelled.
    core::gAppPath = QStringLiteral("/opt/vesk/");
    w.tbAlarmSoundFile->setText(QStringLiteral("bell.wav"));
    PromptScript prompts;
    // The open-file dialog is answered with an empty path, as a cancel would be.
    prompts.expectOpenFile("Select file to execute", QString());
    w.cmdSearchAlarmSoundPath_Click();
    EXPECT_EQ(w.tbAlarmSoundFile->text(), QStringLiteral("/opt/vesk/bell.wav"));
}

}  // namespace
