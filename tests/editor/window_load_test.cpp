// Opening the appointment window: a stored appointment, a new one from a calendar cell,
// the set-up for the workstation's mode, keys and closing.
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "support/file_damage.h"
#include "window_fixture.h"

namespace {

TEST_F(EditorWindowTest, OpensAStoredAppointmentWithEveryField) {
    data.row(QStringLiteral("Termine"),
             {{QStringLiteral("Kennummer"), 42},
              {QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(at(11, "09:00"))},
              {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(at(11, "10:15"))},
              {QStringLiteral("Resources"), "D1;D3;U3;"},
              {QStringLiteral("Status_Id"), 4},
              {QStringLiteral("Bearbeiter_Id"), 1},
              {QStringLiteral("Patient_Id"), 7},
              {QStringLiteral("Info"), "Bring the X-ray"},
              {QStringLiteral("Farb_Id"), 2},
              {QStringLiteral("Basic"), -1},
              {QStringLiteral("AlarmDate"), vb::Variant::fromDate(at(10, "16:30"))},
              {QStringLiteral("Datum_Bearbeitung"), vb::Variant::fromDate(at(2, "08:00"))}});
    editor::FrmTerminsuche& w = window();
    // The second argument of ShowTermin matches the page SSTab2 ends on in these tests: 0 here, 1
    // in the missing-appointment test below.
    w.ShowTermin(42, 0);

    EXPECT_EQ(w.IndexDisplay->text(), QStringLiteral("42"));
    EXPECT_EQ(core::gSelectedTerminId, 42);
    EXPECT_EQ(w.tbDatum[0]->text(), QStringLiteral("11.03.2026"));
    EXPECT_EQ(w.tbDatum[1]->text(), QStringLiteral("11.03.2026"));
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("09:00"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:15"));
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("1:15"));
    // The stored list D1;D3;U3; ticks box 1 (Dr. Adler) and box 3 (Room A) among practitioners and
    // rooms, and service 3 (Ultrasound), leaving Dr. Berg and Massage unticked.
    EXPECT_TRUE(w.chkDocRoom(1)->isChecked());
    EXPECT_FALSE(w.chkDocRoom(2)->isChecked());
    EXPECT_TRUE(w.chkDocRoom(3)->isChecked());
    EXPECT_TRUE(w.chkUntersuchungen(3)->isChecked());
    EXPECT_FALSE(w.chkUntersuchungen(2)->isChecked());
    EXPECT_EQ(w.TerminPatId, 7);
    EXPECT_EQ(w.tbPatient->text(), QStringLiteral("Meier, Anna"));
    EXPECT_EQ(w.lbPatId->text(), QStringLiteral("7"));
    // Status 4 is the model's Reserve type; the window also copies it into
    // timeslot::gCurrentTerminType.
    EXPECT_EQ(w.listTerminType->currentText(), QStringLiteral("Reserve"));
    EXPECT_EQ(timeslot::gCurrentTerminType, 4);
    EXPECT_EQ(w.listBearbeiter->currentText(), QStringLiteral("Berta"));
    EXPECT_EQ(w.tbInfo->toPlainText(), QStringLiteral("Bring the X-ray"));
    EXPECT_EQ(w.TerminColorId, 2);
    EXPECT_TRUE(w.chkBasicPattern->isChecked());
    // The single AlarmDate value of 10 March, 16:30 is split into a date field and a time field;
    // the sound field shows "[System]" though the row names no sound file.
    EXPECT_EQ(w.tbAlarmDatum->text(), QStringLiteral("10.03.2026"));
    EXPECT_EQ(w.tbAlarmZeit->text(), QStringLiteral("16:30"));
    EXPECT_EQ(w.tbAlarmSoundFile->text(), QStringLiteral("[System]"));
    // Both stamps take Datum_Bearbeitung, 2 March 08:00, as read from the row.
    EXPECT_DOUBLE_EQ(w.LoadedEditStamp, at(2, "08:00"));
    EXPECT_DOUBLE_EQ(w.BookingRunStamp, at(2, "08:00"));
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("registered appointment with patient"));
    EXPECT_EQ(w.SSTab2->currentIndex(), 0);
    EXPECT_FALSE(w.HasCollisions);
}

// After an appointment of a person, a new one (the window's New button) shows an empty Client
// field with no number under it.
TEST_F(EditorWindowTest, ANewAppointmentShowsNoNumberUnderItsEmptyClientField) {
    // The first addTermin of a test returns 101, because lastId starts at 100 and is raised before
    // use.
    const int id = addTermin(at(11, "09:00"), at(11, "09:30"), QStringLiteral("D1;"), 1, 7);
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(id, 0);
    ASSERT_EQ(w.lbPatId->text(), QStringLiteral("7"));
    // The New button sets TerminId to -1 and clears both the person's name and the number label
    // that showed 7.
    QTest::mouseClick(w.btnNeu, Qt::LeftButton);
    EXPECT_EQ(w.TerminId, -1);
    EXPECT_EQ(w.tbPatient->text(), QString());
    EXPECT_EQ(w.lbPatId->text(), QString());
}

TEST_F(EditorWindowTest, LoadingTellsOfUndefinedAndHiddenResources) {
    // D999 and U7 name no resource or service of the model, so they share one message; D5 is the
    // inactive Dr. Hidden, who gets a message of his own and no box at all.
    const int id = addTermin(at(11, "09:00"), at(11, "09:30"), QStringLiteral("D999;D1;D5;U7;"));
    PromptScript prompts;
    prompts.expectMessage("some undefined resources: D999;U7;");
    prompts.expectMessage("Dr. Hidden");
    window().ShowTermin(id, 0);
    EXPECT_TRUE(window().chkDocRoom(1)->isChecked());
    EXPECT_EQ(window().chkDocRoom(5), nullptr);
    // With no person on the row, the status text differs from the one for an appointment with a
    // patient.
    EXPECT_EQ(window().lbStatus->text(), QStringLiteral("free registered appointment"));
}

TEST_F(EditorWindowTest, MissingAppointmentKeepsTheWindowAndItsNumber) {
    PromptScript prompts;
    prompts.expectMessage("could not be found");
    // No row has id 0, so after the not-found message TerminId holds the id that was asked for.
    window().ShowTermin(0, 0);
    EXPECT_EQ(window().TerminId, 0);
    // A new appointment after it: the empty window with the number label for new ones.
    window().ShowTermin(-1, 1);
    EXPECT_EQ(window().IndexDisplay->text(), QStringLiteral("* new"));
    EXPECT_EQ(window().SSTab2->currentIndex(), 1);
    EXPECT_EQ(window().lbStatus->text(), QStringLiteral("New appointment"));
}

// An appointment of the days the calendar shows that the file can't give: its page damaged (a
// read that fails), or its row gone from the table while the indexes still name it, as a damaged
// part of the file leaves them. Each is told as damage with the repair; one deleted at another
// workstation is told as not found.
TEST_F(EditorWindowTest, AnAppointmentThatCantBeReadForDamageSaysSoAndPointsToTheRepair) {
    enum class Loss { PageZeroed, RowGoneIndexesKept, Deleted };
    const struct {
        const char* label;
        Loss loss;
        int text;
    } cases[] = {
        {"deleted elsewhere", Loss::Deleted, 1059},
        {"its row gone, the indexes naming it", Loss::RowGoneIndexesKept, 4418},
        {"its page zeroed (the last: the page holds every row)", Loss::PageZeroed, 4418},
    };
    // Puts the program's current date on 11 March, the day each appointment of the loop is stored
    // on.
    core::gCurrentDate = vb::toOleDate(QDate(2026, 3, 11));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each pass stores a fresh row, with ids 101, 102 and 103 in turn, so each case damages
        // only its own appointment except the zeroed page.
        const int id = addTermin(at(11, "09:00"), at(11, "09:30"), QStringLiteral("D1;"));
        switch (c.loss) {
            case Loss::PageZeroed:
                // Overwrites the first page the Termine table occupies in the open database file
                // with zeros.
                zeroPage(core::gDB.name(), pagesOf(core::gDB, QStringLiteral("Termine")).front());
                break;
            case Loss::RowGoneIndexesKept:
                dropRowKeepingItsIndexEntries(core::gDB, QStringLiteral("Termine"), id);
                break;
            case Loss::Deleted:
                core::gDB.execute(
                    QStringLiteral("DELETE FROM Termine WHERE Kennummer = %1").arg(id));
                break;
        }
        PromptScript prompts;
        // The deleted case expects text 1059 and both damage cases share text 4418, so damage and
        // deletion are told apart.
        prompts.expectMessage(PromptScript::exactly(core::LoadText(c.text)));
        window().ShowTermin(id, 0);
        // Even when nothing could be read, the window stays open holding the requested id.
        EXPECT_EQ(window().TerminId, id);
        EXPECT_TRUE(window().isVisible());
    }
}

TEST_F(EditorWindowTest, NewAppointmentFromACellHasItsResourceTimeAndDuration) {
    editor::FrmTerminsuche& w = window();
    // Cells 10:00 to 10:30 end one 15-minute slot after the last cell, at 10:45, giving 0:45;
    // resource 2 ticks Dr. Berg and the last argument 4 selects Reserve.
    w.CreateTermin(QStringLiteral("10:00"), QStringLiteral("10:30"), QStringLiteral("11.03.2026"),
                   QString(), 2, -1, 0, 4);
    EXPECT_EQ(w.TerminId, -1);
    EXPECT_EQ(core::gSelectedTerminId, -1);
    EXPECT_EQ(w.tbDatum[1]->text(), QStringLiteral("11.03.2026"));
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("10:00"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:45"));
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("0:45"));
    EXPECT_TRUE(w.chkDocRoom(2)->isChecked());
    EXPECT_EQ(w.listTerminType->currentText(), QStringLiteral("Reserve"));
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("is available"));
    // A free slot colours the ticked box pure green.
    EXPECT_EQ(editor::backColor(w.chkDocRoom(2)), 0x00FF00);

    // The last slot before midnight ends at the day's end; no valid time leaves them empty.
    w.CreateTermin(QStringLiteral("23:45"), QString(), QStringLiteral("12.03.2026"), QString(), -1,
                   -1, 0, 0);
    // 23:45 lies past the model's 18:00 day end, so the end is clamped to 18:00; resource -1 ticks
    // no box and type 0 falls to the first list entry.
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("18:00"));
    EXPECT_FALSE(w.chkDocRoom(2)->isChecked());
    EXPECT_EQ(w.listTerminType->currentIndex(), 0);
    // "x" is no time and 999 no resource, so all three time fields stay empty.
    w.CreateTermin(QStringLiteral("x"), QString(), QStringLiteral("12.03.2026"), QString(), 999, -1,
                   0, 0);
    EXPECT_EQ(w.tbZeit[0]->text(), QString());
    EXPECT_EQ(w.tbZeit[1]->text(), QString());
    EXPECT_EQ(w.tbDauer->text(), QString());
}

TEST_F(EditorWindowTest, PatternWeekTicksThePatternFlag) {
    // The pattern date is Monday 2 March 2026: 8 March, six days later, counts as in the pattern
    // week, while 9 March, seven days later, does not.
    core::gCopyMusterDatum = vb::toOleDate(QDate(2026, 3, 2));
    window().CreateTermin(QStringLiteral("10:00"), QString(), QStringLiteral("08.03.2026"),
                          QString(), -1, -1, 0, 0);
    EXPECT_TRUE(window().chkBasicPattern->isChecked());
    window().CreateTermin(QStringLiteral("10:00"), QString(), QStringLiteral("09.03.2026"),
                          QString(), -1, -1, 0, 0);
    EXPECT_FALSE(window().chkBasicPattern->isChecked());
}

TEST_F(EditorWindowTest, SetUpPlacesCaptionsAndPanel) {
    editor::FrmTerminsuche& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Appointment details / search"));
    // The button shows the model's practitioner term "Ärzte" with its first letter lowered.
    EXPECT_EQ(w.btnDocRooms_Definition[0]->text(), QStringLiteral("ärzte"));
    EXPECT_EQ(w.btnUntersuchungen_Def->text(), QStringLiteral("Services"));
    EXPECT_EQ(w.SSTab1->tabText(2), QStringLiteral(" Delete"));
    EXPECT_EQ(w.listAlarmTimeUnit->itemText(2), QStringLiteral("minutes"));
    // Only weekdays 2 to 6 are enabled in the model, so box 1 stays hidden and box 2 carries its
    // short name D2.
    EXPECT_TRUE(w.chkWeekdays[1]->isHidden());
    EXPECT_FALSE(w.chkWeekdays[2]->isHidden());
    EXPECT_EQ(w.chkWeekdays[2]->text(), QStringLiteral("D2"));
    // Operators sorted with their please-select entry, types in id order.
    EXPECT_EQ(w.listBearbeiter->itemData(0).toInt(), -1);
    // Anton, operator 2, sorts before Berta, operator 1, so the list is ordered by name rather
    // than id.
    EXPECT_EQ(w.listBearbeiter->itemText(1), QStringLiteral("Anton"));
    EXPECT_EQ(w.listTerminType->itemData(0).toInt(), 1);
    // Boxes in the rows of their position within their kind, each row at least as high as
    // a line of the panel's font.
    const int row = w.panelRowTwips();
    // Rows are measured in twips; the n-th box of its kind sits at n rows, so Dr. Berg and
    // Ultrasound, each second of their kind, share a top, and the service's shape sits 45 twips
    // below its box.
    EXPECT_GE(row, 215);
    EXPECT_GE(w.chkDocRoom(2)->height(), w.chkDocRoom(2)->fontMetrics().height());
    EXPECT_EQ(w.panelTopTwips(w.chkDocRoom(2)), 2 * row);
    EXPECT_EQ(w.panelTopTwips(w.chkUntersuchungen(3)), 2 * row);
    EXPECT_EQ(w.panelTopTwips(w.ShpUntersuchung(3)), 2 * row + 45);
    EXPECT_TRUE(w.VScroll1->isHidden());
    EXPECT_EQ(w.TerminTableName, QStringLiteral("Termine"));
    // The info field keeps at most 255 characters of the 300 given.
    w.tbInfo->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(w.tbInfo->toPlainText().size(), 255);
}

TEST_F(EditorWindowTest, ReadOnlyAndPersonlessWorkstationsHideTheirControls) {
    // Read-only mode and disabled persons together hide every editing and person control listed
    // below.
    core::gReadOnly = true;
    core::gPatsDisabled = true;
    editor::FrmTerminsuche& w = window();
    for (QWidget* control : std::initializer_list<QWidget*>{
             w.btnNeu, w.btnCopy, w.btnReservierung[0], w.btnReservierung[1], w.cmdAnschlusstermin,
             w.btnDelete1, w.SSTab1, w.btnPatient[1], w.btnShowPatientenTermine, w.btnPatWeek,
             w.lbPatId, w.lbPrevPat}) {
        EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
    }
    // The first menu line stays visible while both person menus are hidden.
    EXPECT_TRUE(w.menuLine[0]->isVisible());
    EXPECT_FALSE(w.menuPat->isVisible());
    EXPECT_FALSE(w.menuPatTermine->isVisible());
}

TEST_F(EditorWindowTest, KeysSaveOnlyOutsideTheFieldsAndEscHides) {
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(-1, 0);
    QSignalSpy saves(&w, &editor::FrmTerminsuche::saveKeyPressed);
    // Return inside the multi-line info field inserts a line break rather than saving.
    QTest::keyClick(w.tbInfo, Qt::Key_Return);
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(w.tbInfo->toPlainText(), QStringLiteral("\n"));
    // Return on the type list counts as a save, as does Ctrl+S even inside the info field;
    // Ctrl+Shift+S does not.
    QTest::keyClick(w.listTerminType, Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1);
    QTest::keyClick(w.tbInfo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves.count(), 2);
    QTest::keyClick(w.tbInfo, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(saves.count(), 2);
    // Escape only hides the window and records its name as the last form.
    QTest::keyClick(w.tbInfo, Qt::Key_Escape);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(ui::gLastFormName, QStringLiteral("FRMTERMINSUCHE"));
    // Hidden, not destroyed: the next opening shows the new appointment in the same window.
    EXPECT_TRUE(editor::frmTerminsucheLoaded());
    // The window was only hidden, so reopening with a stored appointment on 12 March fills that
    // same instance.
    const int id = addTermin(at(12, "08:00"), at(12, "08:15"), QStringLiteral("D1;"));
    w.ShowTermin(id, 0);
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(w.tbDatum[0]->text(), QStringLiteral("12.03.2026"));
    // Unloading all windows destroys it.
    ui::unloadAllForms();
    EXPECT_FALSE(editor::frmTerminsucheLoaded());
}

}  // namespace
