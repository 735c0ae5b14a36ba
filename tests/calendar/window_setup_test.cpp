// The calendar window as it comes up, keeps its place, refreshes itself, scrolls with the
// wheel, ends on request and takes records from other programs.
#include <sqlite3.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <atomic>
#include <csignal>
#include <thread>

#include "calendar/hand_over.h"
#include "calendar/session_end.h"
#include "calendar/start_view.h"
#include "core/db_connection.h"
#include "core/preferences.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/shutdown_request.h"
#include "core/window_utils.h"
#include "platform/os/local_instance.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/guarded_timer.h"
#include "platform/vb/clock.h"
#include "support/prompt_script.h"
#include "window_fixture.h"

// Lists each tab as its caption and the page id held in its data, such as "Week=1", in tab order.
QStringList CalendarWindowTest::tabTexts() {
    QStringList texts;
    QTabBar* tabs = window().TabStrip1;
    for (int t = 0; t < tabs->count(); ++t) {
        texts << QStringLiteral("%1=%2").arg(tabs->tabText(t)).arg(tabs->tabData(t).toInt());
    }
    return texts;
}

namespace {

// Closes the window as a reload of the configuration does, so the next use sets it up anew.
void unloadWindow() {
    // After this, the next window() builds the window again, so globals set in between take
    // effect.
    ui::unloadAllForms();
    EXPECT_FALSE(calendar::frmTerminlisteLoaded());
}

// Reads station 1's stored position text through gDB, with an empty text as the default. The tests
// reopen gDB before calling it once the window has ended the program.
QString storedPosition() {
    return core::GetFieldValue(QStringLiteral("Stations"), QStringLiteral("MainWindowPositions"),
                               QStringLiteral("Kennummer = 1"), QString(), vb::Variant(QString()))
        .toString();
}

void turnWheel(QWidget* target, int delta) {
    // The event goes straight to `target` at local point (10, 10), so it does not depend on where
    // the cursor is. A y delta of -120 is one notch towards the user.
    const QPointF inside(10, 10);
    QWheelEvent wheel(inside, target->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

}  // namespace

TEST_F(CalendarWindowTest, SetUpShowsTabsInTabOrderAndTheResourcePicker) {
    // Adds resource 4, of type 2; the picker below still lists it after the type-3 device.
    refdata::gResources.resize(5);
    refdata::gResourceMax = 4;
    refdata::gResources[4].Name = QStringLiteral("Nurse");
    refdata::gResources[4].Type = 2;
    refdata::gResources[4].Defined = refdata::kTrue;
    calendar::FrmTerminliste& w = window();

    // Tabs run by TabPos (Week 1, Day 2, Rooms 3), and each carries its page id.
    EXPECT_EQ(tabTexts(), (QStringList{"Week=1", "Day=0", "Rooms=2"}));
    // Building the window shows no page yet, so the table mode stays at kNoTableMode.
    EXPECT_EQ(calendar::gTableMode, calendar::kNoTableMode);
    EXPECT_TRUE(core::gMainWindowLoaded);
    EXPECT_EQ(ui::gActiveMainForm, &w);
    // The refresh timer is already running once the window is built.
    EXPECT_TRUE(w.Timer3->isActive());

    QStringList picker;
    QList<int> ids;
    for (int i = 0; i < w.listResources->count(); ++i) {
        picker << w.listResources->itemText(i);
        ids << w.listResources->itemData(i).toInt();
    }
    // Practitioners, then rooms, then devices before assistants.
    EXPECT_EQ(picker, (QStringList{"all resources", "notes of the day", "Dr. Adler", "Dr. Berg",
                                   "Ultrasound", "Nurse"}));
    // Entry data is -1 for all resources and the negated day-note status id for the notes,
    // followed by each resource's own id.
    EXPECT_EQ(ids, (QList<int>{-1, -refdata::gDayNoteStatusId, 1, 2, 3, 4}));

    // Each page has its menu entry by page id.
    ASSERT_EQ(w.menuPages.size(), 3u);
    // menuPages is indexed by page id, so entry 2 is "Rooms".
    EXPECT_EQ(w.menuPages[2]->text(), QStringLiteral("Rooms"));
    EXPECT_EQ(w.btnDateAddWeek[0]->text(), QStringLiteral("W-"));
    EXPECT_EQ(w.btnDateAddMonth[1]->text(), QStringLiteral("M+"));
    EXPECT_EQ(w.menuHighlightPatTermine->text(),
              QStringLiteral("show off appointments of this patient's"));
    // The commands that open other windows are there and enabled.
    EXPECT_TRUE(w.menuPreferences->isEnabled());
    // Checks the preferences command is both enabled and visible.
    EXPECT_TRUE(w.menuPreferences->isVisible());
}

TEST_F(CalendarWindowTest, TabsFollowThePageOrderOfTheDatabase) {
    // Writes a page row straight into the database; page_order_id, not the id, decides the tab
    // order.
    const auto page = [this](int id, const char* name, int order, int type) {
        data.row(QStringLiteral("Pages"), {{QStringLiteral("Kennummer"), id},
                                           {QStringLiteral("Name"), name},
                                           {QStringLiteral("Resources"), "D1;"},
                                           {QStringLiteral("PageType"), type},
                                           {QStringLiteral("page_order_id"), order},
                                           {QStringLiteral("TableTimeDiff"), 15}});
    };
    data.row(QStringLiteral("DocRooms"), {{QStringLiteral("Kennummer"), 1},
                                          {QStringLiteral("Name"), "Dr. Adler"},
                                          {QStringLiteral("Type"), 0}});
    data.row(QStringLiteral("Bearbeiter"), {{QStringLiteral("Kennummer"), 1},
                                            {QStringLiteral("Name"), "Front desk"},
                                            {QStringLiteral("Kurz"), "fd"}});
    page(0, "Monday team", 3, 0);
    page(1, "Week", 1, 9);
    page(2, "Rooms", 2, 8);
    page(3, "Hidden here", 0, 0);
    // Pages come from the database rows here. Page 3 is not in the list passed to load, so it gets
    // neither a tab nor a menu entry.
    data.load(QStringLiteral("P0;P1;P2;"));
    core::gStartupForm = 3;  // the page with index 2

    // With gStartupForm 3, the start view is the page at index 2, Rooms, shown in mode 8 through
    // its layout and fill.
    calendar::ShowWorkstationStartView();

    EXPECT_EQ(tabTexts(), (QStringList{"Week=1", "Rooms=2", "Monday team=0"}));
    EXPECT_EQ(window().menuPages[3], nullptr);
    EXPECT_EQ(window().CurrentPageId, 2);
    EXPECT_EQ(calendar::gTableMode, 8);
    EXPECT_EQ(window().TabStrip1->tabText(window().TabStrip1->currentIndex()),
              QStringLiteral("Rooms"));
    EXPECT_EQ(views.calls.first(), QStringLiteral("InitResourceWeekTable D1;"));
    EXPECT_EQ(views.calls.last(), QStringLiteral("Fill_ResourceWeekTable -1"));
}

TEST_F(CalendarWindowTest, StartViewByWorkstationSetting) {
    struct Case {
        int startup;
        int page;
        int mode;
    };
    // Start settings 0 and 1 both open page 0, 2 opens page 1 in week mode 9, and -9 leaves page 0
    // selected while switching to mode 9.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 1, 9}, Case{-9, 0, 9}}) {
        // Each case starts from an unloaded window and a reset calendar state, so no earlier view
        // carries over.
        unloadWindow();
        calendar::resetCalendarState();
        core::gStartupForm = static_cast<qint16>(c.startup);
        calendar::ShowWorkstationStartView();
        EXPECT_EQ(window().CurrentPageId, c.page) << c.startup;
        EXPECT_EQ(calendar::gTableMode, c.mode) << c.startup;
        // The date field shows the fixed clock's day in the German format set up by the fixture.
        EXPECT_EQ(window().tbFormDate->text(), QStringLiteral("11.03.2026")) << c.startup;
    }
}

TEST_F(CalendarWindowTest, ControlsShowTheirTextsWholeInEveryLanguage) {
    for (const char* language : {"DE", "EN", "SP"}) {
        SCOPED_TRACE(language);
        // A fresh window for each language, so its controls take that language's texts.
        unloadWindow();
        core::setTextLanguage(QString::fromLatin1(language));
        calendar::FrmTerminliste& w = window();
        w.Show_PageArrayPage(0);
        w.resize(1000, 700);
        w.show();
        // Events are processed before Form_Resize so the shown window already has its size when
        // the controls are placed.
        QApplication::processEvents();
        w.Form_Resize();
        for (const QWidget* control :
             {static_cast<QWidget*>(w.chkTableAutosizeRows),
              static_cast<QWidget*>(w.chkTableMergeRows), static_cast<QWidget*>(w.lbUsageHint),
              static_cast<QWidget*>(w.lbTagesnotizCaption),
              static_cast<QWidget*>(w.lbKalenderwoche)}) {
            // A control at least as wide as its size hint does not cut off its text.
            EXPECT_GE(control->width(), control->sizeHint().width())
                << control->objectName().toStdString();
        }
        // Side by side, none covering another: the two boxes, the picker with the
        // double-booking mark beside its arrow, the day note's caption and the note.
        EXPECT_FALSE(
            w.chkTableMergeRows->geometry().intersects(w.chkTableAutosizeRows->geometry()));
        EXPECT_FALSE(w.imgAttention->geometry().intersects(w.listResources->geometry()));
        EXPECT_FALSE(w.lbTagesnotizCaption->geometry().intersects(w.imgAttention->geometry()));
        EXPECT_FALSE(w.lblTagesnotiz->geometry().intersects(w.lbTagesnotizCaption->geometry()));
    }
}

TEST_F(CalendarWindowTest, ReadOnlyWorkstationSeesOnlyViewMoveToWindowAndHelp) {
    // Read-only is set before the window is built, so its menus are set up for it from the start.
    core::gReadOnly = true;
    calendar::FrmTerminliste& w = window();
    QStringList shown;
    for (QAction* menu : w.menuBar()->actions()) {
        if (menu->isVisible()) {
            shown << menu->objectName();
        }
    }
    // Only these four top-level menus stay visible, in menu-bar order.
    EXPECT_EQ(shown, (QStringList{"menuView", "menuMoveTo", "menuWindow", "menuHelpTitle"}));
    EXPECT_FALSE(w.menuTerminsuche->isVisible());
    // menuUrlaubsplan stays visible, and the day note field cannot be edited.
    EXPECT_TRUE(w.menuUrlaubsplan->isVisible());
    EXPECT_TRUE(w.tbTagesnotiz->isReadOnly());
}

TEST_F(CalendarWindowTest, PersonsSwitchedOffHideOnlyThePersonSearchAndBirthdays) {
    // With persons switched off, the person search button and the person and birthday menus are
    // hidden, while the Edit menu stays.
    core::gPatsDisabled = true;
    calendar::FrmTerminliste& w = window();
    EXPECT_FALSE(w.btnPersonSuche->isVisibleTo(&w));
    EXPECT_FALSE(w.menuPat->isVisible());
    EXPECT_FALSE(w.menuBirthdays->isVisible());
    EXPECT_TRUE(w.menuEdit->menuAction()->isVisible());
}

TEST_F(CalendarWindowTest, RefreshIntervalAndGridFontFollowThePreferences) {
    struct Case {
        int seconds;
        int interval;
    };
    // The same mapping as RefreshIntervalMs, read from gMailSeekInterval when the window is built:
    // 0 and 1 give 30000 ms, and 200 is capped at 32000.
    for (const Case& c : {Case{0, 30000}, Case{1, 30000}, Case{2, 2000}, Case{20, 20000},
                          Case{32, 32000}, Case{33, 32000}, Case{200, 32000}}) {
        unloadWindow();
        core::gMailSeekInterval = c.seconds;
        EXPECT_EQ(window().Timer3->interval(), c.interval) << c.seconds;
    }
    // Font sizes 0 and 8 give a column width factor of 1, and 12 gives 1.5. In each case, the
    // standard row height is taken from row 0.
    for (auto [size, factor] : {std::pair{0, 1.0F}, {8, 1.0F}, {12, 1.5F}}) {
        unloadWindow();
        core::gDayTableFontSize = size;
        EXPECT_FLOAT_EQ(window().ColWidthFactor, factor) << size;
        EXPECT_EQ(window().StdRowHeight, window().grid().rowHeight(0));
    }
}

TEST_F(CalendarWindowTest, PositionIsSavedOnCloseAndAppliedAtTheNextStart) {
    calendar::FrmTerminliste& w = window();
    // Shown normal rather than maximized, so the geometry set next is what gets stored.
    w.showNormal();
    QApplication::processEvents();
    w.setGeometry(40, 30, 500, 380);
    QApplication::processEvents();
    // The text the window will store, taken before closing.
    const QString expected = w.MainWindowPositionText();
    w.close();
    EXPECT_EQ(ended, 1);  // closing the calendar window ends the program
    ASSERT_TRUE(core::gDB_Open(data.path(), true));
    EXPECT_EQ(storedPosition(), expected);
    // Releasing the window makes the next window() build it again from the stored text.
    calendar::releaseFrmTerminliste();

    calendar::FrmTerminliste& again = window();
    // A stored position that is applied gives a normal window at that place instead of a maximized
    // one.
    EXPECT_FALSE(again.isMaximized());
    EXPECT_EQ(again.MainWindowPositionText(), expected);

    // Close and start again, a few times: the frame stays where it was.
    QApplication::processEvents();
    // Compared by frame geometry, so any shift added on each save and restore would show within
    // the three cycles.
    const QRect frame = again.frameGeometry();
    for (int cycle = 0; cycle < 3; ++cycle) {
        window().close();
        ASSERT_TRUE(core::gDB_Open(data.path(), true));
        calendar::releaseFrmTerminliste();
        QApplication::processEvents();
        EXPECT_EQ(window().frameGeometry(), frame) << cycle;
    }
}

TEST_F(CalendarWindowTest, StoredPositionsThatAreNotApplied) {
    // None of these is applied, so the window comes up maximized: too few fields, a stored state
    // of 2, and a position far outside any screen. The second text does parse, as the
    // ParseWindowPosition cases show, yet it is still not applied.
    for (const char* text : {"1,2,3", "-60,-60,20000,12000,2", "900000,900000,9000,6000,0"}) {
        unloadWindow();
        // The update has no WHERE clause; here it reaches the fixture's one station row.
        core::gDB.execute(QStringLiteral("UPDATE Stations SET MainWindowPositions = ?"),
                          {vb::Variant(QString::fromLatin1(text))});
        EXPECT_TRUE(window().isMaximized()) << text;
    }
}

TEST_F(CalendarWindowTest, ExitAndSessionEndDoNotSaveThePosition) {
    // The Exit command ends the program without storing the position.
    window().menuProgrammende->trigger();
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(core::gDB_Open(data.path(), true));
    EXPECT_EQ(storedPosition(), QString());

    unloadWindow();
    // Form_QueryUnload(true) followed by a close ends the program a second time, again without
    // storing.
    window().Form_QueryUnload(true);
    window().close();
    ASSERT_TRUE(core::gDB_Open(data.path(), true));
    EXPECT_EQ(storedPosition(), QString());
    EXPECT_EQ(ended, 2);
}

TEST_F(CalendarWindowTest, UnloadingAllWindowsNeitherSavesNorEnds) {
    // The window is built, then unloaded along with all other forms.
    window();
    unloadWindow();
    // Unloading all forms is not a close: there is no end and no stored position, and the main
    // window no longer counts as loaded.
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(core::gMainWindowLoaded);
    EXPECT_EQ(storedPosition(), QString());
}

TEST_F(CalendarWindowTest, RemoteShutdownEndsTheProgramAtTheNextTick) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // A tick without a shutdown request ends nothing.
    w.Timer3->fire();
    EXPECT_EQ(ended, 0);
    // A request written to the database is picked up on the next tick, and the end it triggers
    // stores no position.
    core::WriteShutdownRequest(core::gDB, QStringLiteral("PC9 / max"), vb::Now());
    w.Timer3->fire();
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(core::gDB_Open(data.path(), true));
    EXPECT_EQ(storedPosition(), QString());
}

TEST_F(CalendarWindowTest, TickRefreshesOnlyTheActiveTimeSlotViews) {
    int alarmChecks = 0;
    calendar::setAlarmCheck([&] { ++alarmChecks; });
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // The baseline is taken after the page is shown, so only fills caused by ticks are counted.
    const int before = views.fills;
    w.Timer3->fire();
    // An active window showing a time-slot view is filled once per tick.
    EXPECT_EQ(views.fills, before + 1);

    // The appointment window is active: no refresh, but the alarm check still runs.
    core::gMainWindowActive = false;
    w.Timer3->fire();
    EXPECT_EQ(views.fills, before + 1);
    // Two ticks so far, each with its alarm check, whether or not the view was refreshed.
    EXPECT_EQ(alarmChecks, 2);

    // A person's week is not refreshed by the timer.
    core::gMainWindowActive = true;
    w.btnPatWeek_Click();
    const int afterWeek = views.fills;
    w.Timer3->fire();
    // The person's week is left as it is, while the alarm check still runs on the third tick.
    EXPECT_EQ(views.fills, afterWeek);
    EXPECT_EQ(alarmChecks, 3);
}

TEST_F(CalendarWindowTest, RepeatedAlarmCheckErrorIsShownOncePerEpisode) {
    bool failing = true;
    // While `failing` is set, the alarm check raises the same error box on each call.
    calendar::setAlarmCheck([&] {
        if (failing) {
            ui::MsgBox(QStringLiteral("no such table"), ui::vbOKOnly,
                       QStringLiteral("Error in CheckAlarmTermine :"));
        }
    });
    calendar::FrmTerminliste& w = window();
    {
        // Three failing ticks show the box only once.
        PromptScript prompts;
        prompts.expectMessage("no such table");
        for (int tick = 0; tick < 3; ++tick) {
            w.Timer3->fire();
        }
        EXPECT_EQ(prompts.shown().size(), 1u);
    }
    // One tick without the error ends the episode.
    failing = false;
    w.Timer3->fire();
    failing = true;
    // The next failure is expected to show the box again, once across the two ticks.
    PromptScript prompts;
    prompts.expectMessage("no such table");
    w.Timer3->fire();
    w.Timer3->fire();
}

TEST_F(CalendarWindowTest, NoTickWhileAProgramPromptIsOpen) {
    int alarmChecks = 0;
    calendar::setAlarmCheck([&] { ++alarmChecks; });
    calendar::FrmTerminliste& w = window();
    {
        // While a program prompt is open, fire() reports no tick and the alarm check does not run.
        ui::ModalPromptScope prompt;
        EXPECT_FALSE(w.Timer3->fire());
    }
    EXPECT_EQ(alarmChecks, 0);
    // Once the prompt is gone, the tick runs, and the alarm check runs with it.
    EXPECT_TRUE(w.Timer3->fire());
    EXPECT_EQ(alarmChecks, 1);
}

TEST_F(CalendarWindowTest, WheelScrollsTheGridByATenthOfItsRows) {
    calendar::FrmTerminliste& w = window();
    ui::GridModel& g = w.grid();
    // The grid is made small so that its 35 rows do not all fit and there is room to scroll.
    w.MSFlexGrid1->resize(300, 120);
    QApplication::processEvents();
    g.setRows(35);
    g.setCols(3);
    g.setFixedRows(1);
    g.setTopRow(1);
    // A turn towards the user scrolls down; over any control of the window.
    turnWheel(w.MSFlexGrid1->viewport(), -120);
    // With 35 rows, each notch moves three rows: from 1 to 4 here, then to 7 when the wheel turns
    // over the usage hint label.
    EXPECT_EQ(g.topRow(), 4);
    turnWheel(w.lbUsageHint, -120);
    EXPECT_EQ(g.topRow(), 7);
    turnWheel(w.MSFlexGrid1->viewport(), 120);
    turnWheel(w.MSFlexGrid1->viewport(), 120);
    // Two notches up bring the top row back from 7 to 1.
    EXPECT_EQ(g.topRow(), 1);
    // Scrolling up stops at the first row below the fixed rows.
    turnWheel(w.MSFlexGrid1->viewport(), 120);
    EXPECT_EQ(g.topRow(), 1);

    // A wheel turned over another window is that window's own.
    QWidget other;
    other.show();
    turnWheel(&other, -120);
    EXPECT_EQ(g.topRow(), 1);

    // With 9 rows, a tenth is less than one row, yet a notch still moves one row, from 1 to 2.
    g.setRows(9);
    w.MSFlexGrid1->resize(300, 40);
    QApplication::processEvents();
    g.setTopRow(1);
    turnWheel(w.MSFlexGrid1->viewport(), -120);
    EXPECT_EQ(g.topRow(), 2);
}

TEST_F(CalendarWindowTest, HandOverAnswersBusyUntilTheWindowIsReady) {
    // The key includes the process id, so concurrent test runs each get their own local instance.
    const QString key =
        QStringLiteral("vesk-calendar-test-%1").arg(QCoreApplication::applicationPid());
    os::LocalInstance instance(key);
    ASSERT_TRUE(instance.listen());
    calendar::InstallHandOver(instance);
    QStringList imported;
    calendar::setPersonRecordImport([&](const QString& record) {
        imported << record;
        return calendar::ImportAnswer{true, {}};
    });
    // The record is sent from a second thread while this thread keeps processing events, because
    // the instance listening on this thread produces the answer through the event loop; waiting
    // without processing would leave the request unanswered. Any status other than answered reads
    // as "no answer".
    const auto send = [&](const QString& record) {
        os::RecordAnswer reply;
        std::atomic<bool> done = false;
        std::thread client([&] {
            reply = os::LocalInstance::sendRecord(key, record);
            done = true;
        });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        client.join();
        return reply.status == os::RecordAnswer::Status::Answered ? reply.text
                                                                  : QStringLiteral("no answer");
    };

    // Before the window exists, the hand-over answers BUSY and imports nothing.
    EXPECT_EQ(send(QStringLiteral("NAME=Early")), QStringLiteral("BUSY"));
    calendar::FrmTerminliste& w = window();
    // A busy grid also makes the hand-over answer BUSY.
    core::gGridBusy = true;
    EXPECT_EQ(send(QStringLiteral("NAME=Busy")), QStringLiteral("BUSY"));
    core::gGridBusy = false;
    // With the window ready, the record goes to the import exactly as sent, newlines included, and
    // the answer is OK.
    EXPECT_EQ(send(QStringLiteral("NAME=Muster\nVORNAME=Max")), QStringLiteral("OK"));
    EXPECT_EQ(imported, QStringList{QStringLiteral("NAME=Muster\nVORNAME=Max")});
    EXPECT_EQ(w.btnDataExchangeDummy->text(), QStringLiteral("Ready for command"));

    // A record being handled makes the window busy for the next one; a record the import
    // does not take is refused with its reason.
    calendar::setPersonRecordImport([&](const QString& record) {
        imported << record;
        EXPECT_FALSE(w.ReadyForCommand());
        return calendar::ImportAnswer{false, QStringLiteral("no person in the record")};
    });
    // While its own record is being handled, the window reports it is not ready. A refused import
    // answers REFUSED followed by its reason, and the button caption returns to "Ready for
    // command".
    EXPECT_EQ(send(QStringLiteral("no record")), QStringLiteral("REFUSED no person in the record"));
    EXPECT_EQ(w.btnDataExchangeDummy->text(), QStringLiteral("Ready for command"));

    // While something can close the window under the record, the record waits: a hold
    // installed (data care can start), the unloading of all windows, the program's end.
    const std::function<void(bool)> holds[] = {
        [](bool on) {
            calendar::setHandOverHold(on ? [] { return true; } : std::function<bool()>());
        },
        [](bool on) { ui::gUnloadingAll = on; },
    };
    // Each hold makes the hand-over answer BUSY, and the held record is not passed to the import.
    for (const auto& hold : holds) {
        hold(true);
        EXPECT_EQ(send(QStringLiteral("NAME=Held")), QStringLiteral("BUSY"));
        hold(false);
    }
    // A hold callback that returns false lets the record through to the import.
    calendar::setHandOverHold([] { return false; });
    EXPECT_EQ(send(QStringLiteral("NAME=Free")), QStringLiteral("REFUSED no person in the record"));
    EXPECT_FALSE(imported.contains(QStringLiteral("NAME=Held")));

    // Without a person import nothing takes the record: it is refused, never "OK".
    calendar::resetCalendarServices();
    // With the services reset, no import is installed, so the record is refused.
    EXPECT_TRUE(send(QStringLiteral("NAME=Nobody")).startsWith(QStringLiteral("REFUSED")));

    // Once the program has begun to end, no record is taken on.
    core::EndProgramAtOnce();
    ASSERT_EQ(ended, 1);
    // Once the program has been ended at once, further records are answered BUSY.
    EXPECT_EQ(send(QStringLiteral("NAME=Late")), QStringLiteral("BUSY"));
}

TEST_F(CalendarWindowTest, CaptionCarriesTitleProgramAndVersion) {
    window().SetFormCaption(QStringLiteral("Day"));
    // The title, then ten spaces, the program title, one space and the version.
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Day") + QString(10, QLatin1Char(' ')) +
                                          core::gTitle + QLatin1Char(' ') + core::gVersion);
}

TEST_F(CalendarWindowTest, EndOfTheSessionEndsTheProgramWithoutSavingThePlace) {
    calendar::FrmTerminliste& w = window();
    w.showNormal();
    QApplication::processEvents();
    // The system's termination signal arrives through the pipe and is handled in the loop.
    std::raise(SIGTERM);
    // SIGTERM reaches the handler through the event loop, hence the wait of up to 10 seconds for
    // `ended`.
    EXPECT_TRUE(QTest::qWaitFor([this] { return ended == 1; }, 10000));
    // The session-end flag is set and no position is stored, even though the window was shown
    // normal.
    EXPECT_TRUE(core::gSessionEnding);
    ASSERT_TRUE(core::gDB_Open(data.path(), true));
    EXPECT_EQ(storedPosition(), QString());

    // The session manager's request runs the same handler.
    core::gSessionEnding = false;
    // The flag was cleared just before, so this second path can be seen setting it again.
    calendar::RunSessionEndHandler();
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(core::gSessionEnding);
}

TEST_F(CalendarWindowTest, ALockedShutdownPollIsTriedAgainOnTheNextTick) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    const int savedTimeout = db::Database::busyTimeout();
    // A 50 ms busy timeout makes queries on the locked database fail quickly instead of waiting.
    db::Database::setBusyTimeout(50);
    ASSERT_TRUE(core::gDB_Open(data.path(), true));  // a connection that waits briefly
    sqlite3* other = nullptr;
    // A second connection holds an exclusive transaction, so the shutdown poll finds the database
    // locked.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(data.path()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        PromptScript prompts;  // the poll says nothing
        // Under the lock, the poll fails without a prompt and polling stays on; compare
        // FailingShutdownPollStopsPollingSilently, where the failure turns polling off.
        w.CheckShutdownRequest();
        EXPECT_FALSE(w.ShutdownPollDisabled);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The timeout is restored and gDB reopened, so the later query waits normally.
    db::Database::setBusyTimeout(savedTimeout);
    ASSERT_TRUE(core::gDB_Open(data.path(), true));
    // Once the lock is gone, a request is seen.
    core::WriteShutdownRequest(core::gDB, QStringLiteral("PC9 / max"), vb::Now());
    w.CheckShutdownRequest();
    EXPECT_EQ(ended, 1);
}

// Answers every prompt with its default and counts the message boxes.
struct CountedBoxes : ui::PromptBackend {
    // Installs itself as the prompt backend for its lifetime and puts the previous backend back on
    // destruction.
    CountedBoxes() : previous(ui::promptBackend()) { ui::setPromptBackend(this); }
    ~CountedBoxes() override { ui::setPromptBackend(previous); }
    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        ++count;
        texts << request.title + ": " + request.text;
        // Answers with the default button, so no prompt blocks the test.
        return {request.defaultButton, {}, false};
    }
    ui::PromptBackend* previous;
    int count = 0;
    QStringList texts;
};

TEST_F(CalendarWindowTest, ASharedFolderThatIsGoneIsReportedOncePerEpisode) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    core::gMainWindowActive = true;
    // A workstation that opens the database for each use, on a share that is gone; the
    // clock agrees with the file's.
    vb::setClock([] { return QDateTime::currentDateTime(); });
    const QString path = data.path();
    // Released first, so the next use has to open the database through the broken path.
    core::gDB_Release();
    core::gDB_keep_closed = true;
    core::gDBOnNetwork = true;
    core::gDBPath = QStringLiteral("/no/such/share/vesk.mdb");
    CountedBoxes boxes;
    w.Timer3->fire();
    // The first failing tick may show more than one box; the count taken here is what later ticks
    // are held to.
    const int firstTick = boxes.count;
    EXPECT_GE(firstTick, 1);
    w.Timer3->fire();
    w.Timer3->fire();
    EXPECT_EQ(boxes.count, firstTick) << boxes.texts.join("\n").toStdString();  // not shown again

    // The share is back: a quiet tick ends the episode, the next failure is shown again.
    core::gDBPath = path;
    w.Timer3->fire();
    EXPECT_EQ(boxes.count, firstTick) << boxes.texts.join("\n").toStdString();
    // Released again, so the next tick must reopen through the broken path and report afresh.
    core::gDB_Release();
    core::gDBPath = QStringLiteral("/no/such/share/vesk.mdb");
    w.Timer3->fire();
    EXPECT_GT(boxes.count, firstTick);
    core::gDBPath = path;
    core::gDB_keep_closed = false;
    core::gDBOnNetwork = false;
}

TEST_F(CalendarWindowTest, FailingShutdownPollStopsPollingSilently) {
    int alarmChecks = 0;
    calendar::setAlarmCheck([&] { ++alarmChecks; });
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // Dropping tbl_preferences2 makes the shutdown poll's query fail on the next tick.
    core::gDB.execute(QStringLiteral("DROP TABLE tbl_preferences2"));
    PromptScript prompts;  // no box is expected
    const int fills = views.fills;
    w.Timer3->fire();
    // The failure turns polling off without showing a box, as the empty prompt script requires.
    EXPECT_TRUE(w.ShutdownPollDisabled);
    // Refreshing and the alarm check go on.
    EXPECT_EQ(views.fills, fills + 1);
    EXPECT_EQ(alarmChecks, 1);
    // A further tick does not end the program either.
    w.Timer3->fire();
    EXPECT_EQ(ended, 0);
}
