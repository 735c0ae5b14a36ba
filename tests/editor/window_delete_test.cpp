/*
 * Tests deleting appointments from the appointment window, covering the deletion tab's options,
 * the toolbar button and the menu entries, against rows stored in the Termine table.
 * WindowDeleteTest adds helpers on top of the editor fixture: exists and stored query Termine
 * directly, stamp rewrites a row's Datum_Bearbeitung, and shown loads an appointment and ticks one
 * deletion option. Each test follows the same pattern. It seeds rows with addTermin, scripts the
 * expected message boxes and answers with PromptScript, and clicks a button or triggers a menu
 * entry. It then compares which ids are still stored and what the window still shows. As the tests
 * use them, the option indices mean the following: 0 is the shown appointment, 1 a booking run, 2
 * a range on all resources, 3 a range on ticked resources, 4 equal appointments on the same
 * weekday, and 5 duplicates.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "window_fixture.h"

// Deleting appointments through the appointment window's deletion tab, toolbar button
// and menu.
namespace {

class WindowDeleteTest : public EditorWindowTest {
  protected:
    // A forward-only query on the key; any returned row means the id is still stored, so a
    // not-at-end recordset gives true.
    bool exists(int id) {
        return !core::gDB
                    .openRecordset(
                        QStringLiteral("SELECT Kennummer FROM Termine WHERE Kennummer = ?"),
                        db::RecordsetType::ForwardOnly, {id})
                    .eof();
    }
    // Datum_Bearbeitung is the stamp the booking-run and changed-elsewhere checks compare against,
    // so tests set it directly rather than through the window.
    void stamp(int id, const vb::Variant& value) {
        core::gDB.execute(
            QStringLiteral("UPDATE Termine SET Datum_Bearbeitung = ? WHERE Kennummer = ?"),
            {value, id});
    }
    // The window showing appointment `id`, with deletion option `option` chosen.
    editor::FrmTerminsuche& shown(int id, int option) {
        editor::FrmTerminsuche& w = window();
        // ShowTermin reloads every field, so calling shown again also restores any fields a
        // previous loop step cleared.
        w.ShowTermin(id, 0);
        w.optDeleteOptions[option]->setChecked(true);
        return w;
    }
    // Which of the ids are still stored.
    std::vector<bool> stored(const std::vector<int>& ids) {
        std::vector<bool> result;
        for (int id : ids)
            result.push_back(exists(id));
        return result;
    }
};

// Option 3 is ticked, yet the toolbar button deletes only the shown appointment: other, at 11:00
// on the same resource, survives.
TEST_F(WindowDeleteTest, ToolbarButtonDeletesTheShownAppointmentAndClearsTheWindow) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    const int other = addTermin(at(11, "11:00"), at(11, "11:30"), "D1;");
    editor::FrmTerminsuche& w = shown(id, 3);
    EXPECT_TRUE(w.btnDelete1->isEnabled());
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("Do you really want to delete this appointment?"))
        .expectMessage(PromptScript::exactly("The deletion was successfully executed."));
    w.btnDelete1->click();
    EXPECT_EQ(stored({id, other}), (std::vector<bool>{false, true}));
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("delete this appointment"));
    EXPECT_EQ(prompts.shown().at(1).icon, ui::vbInformation);
    // After a successful delete, the tab falls back to option 0 and the window is emptied, with
    // TerminId at -1 and an empty date.
    EXPECT_TRUE(w.optDeleteOptions[0]->isChecked());
    EXPECT_EQ(w.TerminId, -1);
    EXPECT_TRUE(w.tbDatum[0]->text().isEmpty());
}

TEST_F(WindowDeleteTest, ShownAppointmentChangedElsewhereIsNotDeleted) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    // The row is stamped once before the window loads it and once after. The stored stamp then
    // differs from the one the window read, and the delete stops at the second message.
    stamp(id, vb::Variant::fromDate(at(10, "09:00")));
    editor::FrmTerminsuche& w = shown(id, 0);
    stamp(id, vb::Variant::fromDate(at(11, "09:59")));  // another workstation saved it
    PromptScript prompts;
    prompts.expectMessage("Do you really want to delete this appointment?")
        .expectMessage("edited at another workstation");
    w.menuDelete1->trigger();
    EXPECT_TRUE(exists(id));
    EXPECT_EQ(w.TerminId, id);  // the window keeps what it shows
}

// An unsaved appointment answered with OK has only one scripted message. Only the fields are
// cleared, as nothing is stored to delete.
TEST_F(WindowDeleteTest, ShownOptionsAskFirstAndLeaveUnsavedOrCancelledAlone) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    editor::FrmTerminsuche& w = window();
    {
        // A new appointment: asked, then only cleared; no success reported.
        w.CreateTermin(QStringLiteral("12:00"), QStringLiteral("12:30"),
                       QStringLiteral("11.03.2026"), QString(), 1, -1, 0, 0);
        PromptScript prompts;
        prompts.expectMessage("Do you really want", ui::vbOK);
        w.btnDelete1->click();
        EXPECT_TRUE(w.tbDatum[0]->text().isEmpty());
    }
    // For options 0, 1 and 4, answering Cancel leaves both the window's appointment and the stored
    // row in place.
    for (const int option : {0, 1, 4}) {
        shown(id, option);
        PromptScript prompts;
        prompts.expectMessage("Do you", ui::vbCancel);
        w.btnDelete->click();
        EXPECT_EQ(w.TerminId, id) << option;
    }
    EXPECT_TRUE(exists(id));
}

// first, second and withPerson share one run stamp. Only first and withPerson carry the extra
// arguments 1, 7.
TEST_F(WindowDeleteTest, BookingRunGoesTogetherAndAnUnstampedAppointmentAlone) {
    const vb::Variant run = vb::Variant::fromDate(at(10, "08:00"));
    const int first = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;", 1, 7);
    const int second = addTermin(at(12, "10:00"), at(12, "10:30"), "D1;");
    const int withPerson = addTermin(at(13, "10:00"), at(13, "10:30"), "D1;", 1, 7);
    const int unstamped = addTermin(at(16, "10:00"), at(16, "10:30"), "D1;");
    const int alsoUnstamped = addTermin(at(17, "10:00"), at(17, "10:30"), "D1;");
    for (int id : {first, second, withPerson})
        stamp(id, run);
    editor::FrmTerminsuche& w = shown(first, 1);
    // With chkDeletePatLess ticked, the run deletes only the stamped row created without those
    // extra arguments. So second goes, while first, the shown one, and withPerson stay.
    w.chkDeletePatLess->setChecked(true);
    PromptScript prompts;
    prompts.expectMessage("same replication process").expectMessage("successfully executed");
    w.btnDelete->click();
    EXPECT_EQ(stored({first, second, withPerson}), (std::vector<bool>{true, false, true}));

    // An appointment never given a run stamp is deleted by itself. alsoUnstamped, equally
    // unstamped, is not treated as part of the same run.
    shown(unstamped, 1);
    prompts.expectMessage("same replication process").expectMessage("successfully executed");
    w.btnDelete->click();
    EXPECT_EQ(stored({unstamped, alsoUnstamped}), (std::vector<bool>{false, true}));
}

// Only nextWeek matches every criterion: it falls on or after the shown date, on the same weekday,
// with the same times, resources and extra arguments. lastWeek is earlier, the Thursday row is on
// another weekday, and the others differ in start, resources or the last argument.
TEST_F(WindowDeleteTest, EqualAppointmentsOnTheSameWeekdayFromTheShownDateOn) {
    // Wednesday 11 March 2026 shown; equal rows on Wednesdays and on a Thursday.
    const int shownId = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;", 1, 7);
    const int lastWeek = addTermin(at(4, "10:00"), at(4, "10:30"), "D1;", 1, 7);
    const int nextWeek = addTermin(at(18, "10:00"), at(18, "10:30"), "D1;", 1, 7);
    const int thursday = addTermin(at(12, "10:00"), at(12, "10:30"), "D1;", 1, 7);
    const int otherTime = addTermin(at(18, "10:15"), at(18, "10:30"), "D1;", 1, 7);
    const int otherResources = addTermin(at(18, "10:00"), at(18, "10:30"), "D1;D2;", 1, 7);
    const int otherPerson = addTermin(at(25, "10:00"), at(25, "10:30"), "D1;", 1, 0);
    editor::FrmTerminsuche& w = shown(shownId, 0);
    // Ticking chkDeleteSameWeekday selects option 4 by itself, so no explicit option is set here.
    w.chkDeleteSameWeekday->setChecked(true);
    EXPECT_TRUE(w.optDeleteOptions[4]->isChecked());
    PromptScript prompts;
    prompts.expectMessage("since 11.03.2026 which are equal").expectMessage("successfully");
    w.btnDelete->click();
    EXPECT_EQ(
        stored({shownId, lastWeek, nextWeek, thursday, otherTime, otherResources, otherPerson}),
        (std::vector<bool>{false, true, false, true, true, true, true}));
}

TEST_F(WindowDeleteTest, EqualAppointmentsNeedABeginDateAndTimes) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    editor::FrmTerminsuche& w = shown(id, 4);
    struct Case {
        QLineEdit* field;
        const char* message;
    };
    // Each case clears one field of a freshly shown appointment. A missing begin date or end time
    // stops option 4 with a critical message before anything is deleted.
    for (const Case& c : {Case{w.tbDatum[0], "beginning and ending date"},
                          Case{w.tbZeit[1], "beginning and ending time"}}) {
        shown(id, 4);
        c.field->clear();
        PromptScript prompts;
        prompts.expectMessage(c.message);
        w.btnDelete->click();
        EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
    }
    EXPECT_TRUE(exists(id));
}

TEST_F(WindowDeleteTest, RangeOnAllResourcesTakesDayNotesAndOnTickedResourcesLeavesThem) {
    const int touching = addTermin(at(11, "09:00"), at(11, "10:00"), "D2;");
    const int overlapping = addTermin(at(11, "09:00"), at(11, "10:30"), "D2;");
    // The date value counts in days, so adding 0.99 spans 0.99 × 24 h ≈ 23:45:36 of the same day.
    // This gives a day-long row with no resource string.
    const int note = addTermin(at(11, "00:00"), at(11, "00:00") + 0.99, QString(), 20);
    const int onTwo = addTermin(at(11, "11:00"), at(11, "11:30"), "D2;");
    const int onOne = addTermin(at(11, "11:00"), at(11, "11:30"), "D1;");
    editor::FrmTerminsuche& w = window();
    // From 10:00 to the end of the 11:45 slot.
    w.CreateTermin(QStringLiteral("10:00"), QStringLiteral("11:45"), QStringLiteral("11.03.2026"),
                   QString(), 1, -1, 0, 0);
    w.optDeleteOptions[3]->setChecked(true);
    PromptScript prompts;
    prompts.expectMessage("requiring the resources selected above")
        .expectMessage("multiple deletion was successfully executed");
    w.btnDelete->click();
    // Option 3 limits the range to the ticked resource, so only onOne (D1) goes. The D2 rows and
    // the resource-less note stay, and touching ends exactly at 10:00 anyway.
    EXPECT_EQ(stored({touching, overlapping, note, onTwo, onOne}),
              (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("OK : deleted"));

    w.optDeleteOptions[2]->setChecked(true);
    prompts.expectMessage(PromptScript::exactly(
        QStringLiteral("Do you want to delete all appointments between %1 11.03.2026 10:00 and "
                       "%1 11.03.2026 12:00?")
            .arg(w.lbTag[0]->text())));
    w.btnDelete->click();
    // Across all resources, overlapping (09:00–10:30), the note and onTwo are deleted. touching,
    // which ends at the range's 10:00 start, does not count as inside it.
    EXPECT_EQ(stored({touching, overlapping, note, onTwo}),
              (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("10:00"));  // the window keeps its fields
}

TEST_F(WindowDeleteTest, RangeRefusalsAndTheirMessages) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    editor::FrmTerminsuche& w = window();
    struct Case {
        const char* begin;
        const char* end;
        bool tickNone;
        const char* message;
        int icon;
    };
    // Begin equal to end, an empty begin, and no ticked resource are each refused with their own
    // message and icon, all under the title "Delete appointments".
    for (const Case& c :
         {Case{"12:00", "12:00", false, "must begin BEFORE", ui::vbCritical},
          Case{"", "12:00", false, "beginning and ending time", ui::vbCritical},
          Case{"09:00", "12:00", true, "must select resources", ui::vbExclamation}}) {
        w.CreateTermin(QStringLiteral("09:00"), QStringLiteral("12:00"),
                       QStringLiteral("11.03.2026"), QString(), 1, -1, 0, 0);
        w.tbZeit[0]->setText(QString::fromLatin1(c.begin));
        w.tbZeit[1]->setText(QString::fromLatin1(c.end));
        if (c.tickNone)
            w.chkDocRoom(1)->setChecked(false);
        w.optDeleteOptions[3]->setChecked(true);
        PromptScript prompts;
        prompts.expectMessage(c.message);
        w.btnDelete->click();
        EXPECT_EQ(prompts.shown().at(0).icon, c.icon) << c.message;
        EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Delete appointments"));
    }
    EXPECT_TRUE(exists(id));
}

TEST_F(WindowDeleteTest, ADatabaseErrorIsReportedAndNeverAsSuccess) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    editor::FrmTerminsuche& w = shown(id, 2);
    // Dropping the table makes every later statement on it fail, so both options reach the error
    // path.
    core::gDB.execute(QStringLiteral("DROP TABLE Termine"));
    // A range: reported, and the window keeps its fields; the shown appointment: reported,
    // and the window cleared.
    struct Case {
        int option;
        const char* question;
        qint32 terminIdAfter;
    };
    for (const Case& c : {Case{2, "between", id}, Case{0, "Do you really want", -1}}) {
        w.optDeleteOptions[c.option]->setChecked(true);
        PromptScript prompts;
        prompts.expectMessage(c.question).expectMessage("data care");
        w.btnDelete->click();
        ASSERT_EQ(prompts.shown().size(), 2u);
        EXPECT_EQ(prompts.shown().at(1).title, QStringLiteral("Error deleting an appointment"));
        EXPECT_EQ(prompts.shown().at(1).icon, ui::vbExclamation);
        // A failed range delete leaves the window's appointment shown, while a failed delete of
        // the shown appointment still clears the window to -1.
        EXPECT_EQ(w.TerminId, c.terminIdAfter) << c.option;
    }
}

TEST_F(WindowDeleteTest, DuplicatesReadOnlyAndTheMenuEntries) {
    const int id = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    const int copy = addTermin(at(11, "10:00"), at(11, "10:30"), "D1;");
    editor::FrmTerminsuche& w = shown(id, 5);
    {
        PromptScript prompts;
        prompts.expectMessage("delete double appointments")
            .expectMessage(PromptScript::exactly("1 double appointments were deleted."));
        w.btnDelete->click();
        // The two rows are identical, so the test accepts either survivor and checks only that
        // exactly one remains.
        EXPECT_EQ(int(exists(id)) + int(exists(copy)), 1);
    }
    {
        PromptScript prompts;
        prompts.expectMessage("delete double appointments")
            .expectMessage(PromptScript::exactly("No double appointments were found."));
        w.btnDelete->click();
    }
    // The menu entry switches SSTab1 to the deletion tab, index 2.
    w.menuDeleteOptions->trigger();
    EXPECT_EQ(w.SSTab1->currentIndex(), 2);

    const int kept = exists(id) ? id : copy;
    // With gReadOnly set, the delete stops at the read-only message and the remaining row stays
    // stored.
    core::gReadOnly = true;
    shown(kept, 0);
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("This station is read only."));
    w.btnDelete->click();
    EXPECT_TRUE(exists(kept));
}

}  // namespace
