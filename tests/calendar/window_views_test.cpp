// Switching pages and views, moving the date, the view options and highlighting a
// person's appointments in the calendar window.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "core/date_picker.h"
#include "core/preferences.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"
#include "platform/vb/format.h"
#include "support/prompt_script.h"
#include "window_fixture.h"

namespace {

// Exercises the calendar appointment window through the fixture's window(), whose time-slot views
// are replaced by a recorder: views.calls lists each Init or Fill call with its argument and
// views.fills counts refills, so tests can assert which view was built and how often. Tests set
// shared globals such as refdata::gPages, calendar::gTableMode, core::gCurrentDate and
// core::gIgnoreEvents directly, drive buttons, menus, the tab strip and the date box, and then
// check those globals again. Expected dates assume the fixture's clock reads 11.03.2026, a
// Wednesday. Date steps only start Timer1, so tests fire it or wait for it before reading the
// refilled date box.
vb::OleDate day(int y, int m, int d) {
    return vb::toOleDate(QDate(y, m, d));
}

// Types a date as a user would: clearing first so the keystrokes replace the old text, then
// Return, which makes the window parse the box and refill the view.
void enterDate(calendar::FrmTerminliste& w, const QString& text) {
    w.tbFormDate->clear();
    QTest::keyClicks(w.tbFormDate, text);
    QTest::keyClick(w.tbFormDate, Qt::Key_Return);
}

}  // namespace

TEST_F(CalendarWindowTest, PageIndexIsClampedToAVisiblePage) {
    calendar::FrmTerminliste& w = window();
    // requested is the page asked for; page0Visible and anyVisible set every page's Visible flag;
    // shown and mode are the page and table mode expected afterwards.
    struct Case {
        const char* title;
        int requested;
        bool page0Visible;
        bool anyVisible;
        int shown;
        int mode;
    };
    // With page 0 visible, both out-of-range requests fall back to page 0 (mode 0), not to the
    // nearest end. With page 0 hidden, -1 or the hidden page moves on to page 1 (mode 9). With no
    // page visible, the requested page 2 stands (mode 8).
    const Case cases[] = {
        {"below the first page", -1, true, true, 0, 0},
        {"beyond the last page", 99, true, true, 0, 0},
        {"page 0 hidden here", -1, false, true, 1, 9},
        {"a hidden page", 0, false, true, 1, 9},
        {"no page visible", 2, false, false, 2, 8},
    };
    for (const Case& c : cases) {
        // A page is visible only if any may be and it is not page 0 or page 0 may be; for example
        // {false, true} hides page 0 alone.
        for (int p = 0; p < refdata::gPages.size(); ++p) {
            refdata::gPages[p].Visible =
                refdata::toFlag(c.anyVisible && (p != 0 || c.page0Visible));
        }
        w.Show_PageArrayPage(c.requested);
        EXPECT_EQ(w.CurrentPageId, c.shown) << c.title;
        EXPECT_EQ(calendar::gTableMode, c.mode) << c.title;
        // Both flags are set while a page is being shown and must be back to false afterwards,
        // whichever branch was taken.
        EXPECT_FALSE(core::gGridBusy) << c.title;
        EXPECT_FALSE(core::gIgnoreEvents) << c.title;
    }
}

TEST_F(CalendarWindowTest, ShowingAPageAppliesItsDayWindowAndFillsOnce) {
    calendar::FrmTerminliste& w = window();
    w.TabStrip1->setCurrentIndex(2);  // the tab of page 2, the week of a resource
    EXPECT_EQ(calendar::gTableMode, 8);
    // Marks and a resource are set so the later page change can be seen to reset them.
    w.MarkedTerminIds = QStringLiteral("5,7,");
    w.SelectedResource = 3;
    // Only the calls made by the switch back are compared.
    views.calls.clear();
    w.TabStrip1->setCurrentIndex(0);  // the tab of page 1, the one-week plan
    // The tab change builds and fills the week table exactly once, with -1 for no resource.
    EXPECT_EQ(views.calls, (QStringList{"InitWeekTable -1", "Fill_WeekTable -1"}));
    // Page 1's day window uses 30-minute slots, so 1440 / 30 = 48 slots per day, and SlotLength is
    // 30 minutes as a fraction of a day.
    EXPECT_EQ(refdata::gSlotMinutes, 30);
    EXPECT_EQ(refdata::gSlotsPerDay, 48.0F);
    EXPECT_DOUBLE_EQ(w.SlotLength, 30.0 / 1440.0);
    EXPECT_EQ(w.MarkedTerminIds, QString());
    EXPECT_EQ(w.SelectedResource, -1);
    // The date box, the weekday label and the calendar week follow the fixture's date, 11.03.2026,
    // a Wednesday in week 11.
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("11.03.2026"));
    EXPECT_EQ(w.lbTag->text(), QStringLiteral("Mi"));
    EXPECT_EQ(w.lbKalenderwoche->text(), QStringLiteral("CW 11"));

    // A page of a type without a layout keeps the view but takes the page's day window.
    refdata::gPages[2].PageType = 42;
    // With TableTimeDiff 0 the slot length falls back to 15 minutes, giving 96 slots per day.
    refdata::gPages[2].TableTimeDiff = 0;
    views.calls.clear();
    w.Show_PageArrayPage(2);
    // There is no Init call, so the table layout is skipped and only the fill runs.
    EXPECT_EQ(calendar::gTableMode, 9);
    EXPECT_EQ(views.calls, QStringList{"Fill_WeekTable -1"});
    EXPECT_EQ(refdata::gSlotMinutes, 15);
    EXPECT_EQ(refdata::gSlotsPerDay, 96.0F);
}

TEST_F(CalendarWindowTest, ViewsWithoutTheirCodeShowAnEmptyGridWithTheirTitle) {
    // With no time-slot views registered, the window falls back to an empty grid labelled with the
    // view's name.
    calendar::setTimeSlotViews(nullptr);
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(1);
    EXPECT_EQ(calendar::gTableMode, 9);
    EXPECT_EQ(w.grid().textMatrix(0, 0), QStringLiteral("Week"));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Week ")));
    EXPECT_EQ(w.TabStrip1->tabText(w.TabStrip1->currentIndex()), QStringLiteral("Week"));
    w.Show_PageArrayPage(0);
    EXPECT_EQ(w.TabStrip1->tabText(w.TabStrip1->currentIndex()), QStringLiteral("Day"));
    EXPECT_FALSE(core::gIgnoreEvents);
    // An empty date, mode 15 and person 0 give the year schedule: a title row plus one more row.
    w.Show_Terminplan(QString(), 15, 0);
    EXPECT_EQ(calendar::gTableMode, 15);
    EXPECT_EQ(w.grid().rows(), 2);
    EXPECT_EQ(w.grid().textMatrix(0, 0), QStringLiteral("Year schedule"));
    // The title is shown whole.
    EXPECT_GE(w.grid().colWidth(0), w.grid().cellTextWidthTwips(0, 0));
}

TEST_F(CalendarWindowTest, RefreshKeepsTheSelectionAsFarAsTheGridAllows) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    ui::GridModel& g = w.grid();
    // This sets a block from (2,1) to (4,3), which the refresh has to restore.
    g.setRow(2);
    g.setCol(1);
    g.setRowSel(4);
    g.setColSel(3);
    core::gTableMergeRows = true;
    g.setMergeCells(ui::flexMergeFree);
    w.btnRefresh->click();
    // The same block comes back because the refilled grid is at least that large.
    EXPECT_EQ(g.selection(), (ui::GridBlock{2, 1, 4, 3}));
    EXPECT_EQ(g.mergeCells(), ui::flexMergeNever);

    // Free-slot table: the refresh fills nothing.
    calendar::gTableMode = 5;
    const int fills = views.fills;
    // ActualizeTable returns without a fill here, yet gGridBusy is still reset.
    w.ActualizeTable(0);
    EXPECT_EQ(views.fills, fills);
    EXPECT_FALSE(core::gGridBusy);
}

TEST_F(CalendarWindowTest, ShowTerminplanAndShowDay) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    views.calls.clear();
    // A date, mode 11 and person 77 build and fill the person week for 77, and that date becomes
    // the current one.
    w.Show_Terminplan(QStringLiteral("20.03.2026"), 11, 77);
    EXPECT_EQ(views.calls, (QStringList{"InitPatWeekTable", "Fill_PatWeekTable 77"}));
    EXPECT_EQ(calendar::gTableMode, 11);
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 20));

    views.calls.clear();
    // An unparsable date keeps the current date. Mode -1 reuses the shown person week and only
    // refills it, here for person 0.
    w.Show_Terminplan(QStringLiteral("no date"), -1, 0);
    EXPECT_EQ(views.calls, QStringList{"Fill_PatWeekTable 0"});
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 20));

    // A row label of a weekday word, a blank and a date gives that date in the day plan of
    // the first page, with every view option off.
    w.ShowCollisions = true;
    views.calls.clear();
    w.ShowDay(QStringLiteral("Fr, 13.03.2026"));
    EXPECT_EQ(views.calls, (QStringList{"InitDayTable -1", "Fill_DayTable 0 -1"}));
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 13));
    EXPECT_FALSE(w.ShowCollisions);
    // An empty label leaves the date unchanged.
    w.ShowDay(QString());
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 13));
}

TEST_F(CalendarWindowTest, ResourcePickerRelaysTheView) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    w.listResources->show();
    views.calls.clear();
    w.listResources->setCurrentIndex(2);  // Dr. Adler
    // The picker has one leading entry for all resources, so combo index i stands for resource i -
    // 1: index 2 is resource 1 and index 0 is -1.
    EXPECT_EQ(w.SelectedResource, 1);
    EXPECT_EQ(views.calls, (QStringList{"InitDayTable 1", "Fill_DayTable 0 1"}));
    views.calls.clear();
    w.listResources->setCurrentIndex(0);  // all resources
    EXPECT_EQ(views.calls, (QStringList{"InitDayTable -1", "Fill_DayTable 0 -1"}));

    w.Show_PageArrayPage(2);
    views.calls.clear();
    w.listResources->setCurrentIndex(4);  // Ultrasound
    // In the resource week, the picked resource goes to both the layout call and the fill call.
    EXPECT_EQ(views.calls, (QStringList{"InitResourceWeekTable D3;", "Fill_ResourceWeekTable 3"}));
    EXPECT_FALSE(core::gIgnoreEvents);
}

TEST_F(CalendarWindowTest, GridHelpersSelectTabsAndPickerEntries) {
    calendar::FrmTerminliste& w = window();
    w.TabStrip1->setCurrentIndex(0);
    // SelectPageTab takes a page id as text and leaves gIgnoreEvents set, so the test clears it by
    // hand before the next helper.
    w.SelectPageTab(QStringLiteral("2"));
    EXPECT_TRUE(core::gIgnoreEvents);
    EXPECT_EQ(w.TabStrip1->currentIndex(), 2);
    // A page without a tab leaves the selection as it was.
    w.SelectPageTab(QStringLiteral("7"));
    EXPECT_EQ(w.TabStrip1->currentIndex(), 2);
    core::gIgnoreEvents = false;

    // Resource 3 is combo index 4, by the same offset of one. The unknown resource 9 leaves the
    // index as it was.
    w.SelectListResource(3);
    EXPECT_TRUE(core::gIgnoreEvents);
    EXPECT_EQ(w.listResources->currentIndex(), 4);
    w.SelectListResource(9);
    EXPECT_EQ(w.listResources->currentIndex(), 4);
    core::gIgnoreEvents = false;
    // -1 changes neither the flag nor the picker.
    w.SelectListResource(-1);
    EXPECT_FALSE(core::gIgnoreEvents);
    EXPECT_EQ(w.listResources->currentIndex(), 4);

    // The person commands appear only for a positive person id; -1 and 0 mean no person.
    for (auto [person, shown] : {std::pair{-1, false}, {0, false}, {12, true}}) {
        w.SelCellPatId = person;
        w.ShowPatCommands(true);
        EXPECT_EQ(w.menuPatientenwoche->isVisible(), shown) << person;
        // isVisibleTo asks about the button's own show state relative to the window, whether or
        // not the window itself is on screen.
        EXPECT_EQ(w.btnPatWeek->isVisibleTo(&w), shown) << person;
    }
    // Hiding the person commands hides the highlight command too.
    w.ShowPatCommands(false);
    EXPECT_FALSE(w.menuHighlightPatTermine->isVisible());
}

TEST_F(CalendarWindowTest, ClearingTheGridBodyKeepsHeadersAndPictures) {
    calendar::FrmTerminliste& w = window();
    ui::GridModel& g = w.grid();
    g.setRows(4);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    w.LayoutFixedRows = 1;
    w.LayoutFixedCols = 1;
    // Every cell gets text, a back colour and a picture, so clearing can be checked for each kind
    // of content.
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            g.setTextMatrix(r, c, QStringLiteral("x"));
            g.setRow(r);
            g.setCol(c);
            g.setCellBackColor(0x123456);
            g.setCellPicture(picture);
        }
    }
    // ClearTableBody blanks the text and back colour below LayoutFixedRows and right of
    // LayoutFixedCols, keeping headers and cell pictures.
    w.ClearTableBody();
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("x"));
    EXPECT_EQ(g.textMatrix(2, 0), QStringLiteral("x"));
    EXPECT_EQ(g.textMatrix(2, 2), QString());
    g.setRow(2);
    g.setCol(2);
    EXPECT_EQ(g.cellBackColor(), 0);
    EXPECT_FALSE(g.cellPicture().isNull());

    // ResetTableCells also clears header cell (0,1) together with its picture, while the corner
    // (0,0) keeps its text.
    w.ResetTableCells();
    EXPECT_EQ(g.textMatrix(0, 1), QString());
    EXPECT_EQ(g.textMatrix(0, 0), QStringLiteral("x"));
    g.setRow(0);
    g.setCol(1);
    EXPECT_TRUE(g.cellPicture().isNull());

    // A grid of fixed rows only has no body to clear.
    g.setRows(1);
    w.ClearTableBody();
    EXPECT_EQ(g.textMatrix(0, 0), QStringLiteral("x"));

    // Slots per day are 1440 divided by the slot length: 10 gives 144 and 60 gives 24, while 0 is
    // treated as 15 and gives 96.
    for (auto [minutes, perDay] : {std::pair{0, 96.0F}, {10, 144.0F}, {60, 24.0F}}) {
        refdata::gSlotMinutes = static_cast<qint16>(minutes);
        w.SetTableInterval();
        EXPECT_EQ(refdata::gSlotsPerDay, perDay) << minutes;
    }
    EXPECT_EQ(refdata::gSlotMinutes, 60);
}

TEST_F(CalendarWindowTest, AutosizedRowsFitTheirWrappedTexts) {
    calendar::FrmTerminliste& w = window();
    ui::GridModel& g = w.grid();
    g.setRows(5);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    // Widths are in twips: 1200 lets the long text wrap over several lines, while 150 is too
    // narrow to be measured.
    g.setColWidth(1, 1200);
    g.setColWidth(2, 150);
    const QString longText = QStringLiteral("one two three four five six seven eight nine ten");
    g.setTextMatrix(1, 1, longText);
    g.setTextMatrix(3, 2, longText);  // a narrow column never raises a row

    // With autosizing off, word wrap stays off and the rows keep equal heights.
    core::gTableAutosizeRows = false;
    w.AutosizeTableRows(-1, -1);
    EXPECT_FALSE(g.wordWrap());
    EXPECT_EQ(g.rowHeight(1), g.rowHeight(2));

    core::gTableAutosizeRows = true;
    w.AutosizeTableRows(-1, -1);
    EXPECT_TRUE(g.wordWrap());
    // Row 1's wrapped text needs more than two standard heights. The empty row 2 and the
    // narrow-column row 3 go back to StdRowHeight.
    EXPECT_GT(g.rowHeight(1), 2 * w.StdRowHeight);
    EXPECT_EQ(g.rowHeight(2), w.StdRowHeight);
    EXPECT_EQ(g.rowHeight(3), w.StdRowHeight);
}

// Each step's date shows in the date box once the refill after it has read its day.
TEST_F(CalendarWindowTest, DayStepsSkipClosedWeekendsInBothDirections) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // A click only starts Timer1. fire() must report a pending timer and runs the refill that
    // writes the date into the box.
    const auto shownAfterTheStep = [&w] {
        EXPECT_TRUE(w.Timer1->fire());
        return w.tbFormDate->text();
    };
    w.tbFormDate->setText(QStringLiteral("13.03.2026"));  // a Friday
    // Index 1 steps forward and index 0 steps back. With the weekend closed, Friday + 1 lands on
    // Monday 16.03, and Monday - 1 goes back to Friday 13.03.
    QTest::mouseClick(w.btnDateCount[1], Qt::LeftButton);
    EXPECT_EQ(shownAfterTheStep(), QStringLiteral("16.03.2026"));
    QTest::mouseClick(w.btnDateCount[0], Qt::LeftButton);
    EXPECT_EQ(shownAfterTheStep(), QStringLiteral("13.03.2026"));
    // A week from a Saturday is the next Saturday.
    w.tbFormDate->setText(QStringLiteral("14.03.2026"));
    QTest::mouseClick(w.btnDateAddWeek[1], Qt::LeftButton);
    EXPECT_EQ(shownAfterTheStep(), QStringLiteral("21.03.2026"));
    // A month from 31 January is the last day of February.
    w.tbFormDate->setText(QStringLiteral("31.01.2026"));
    QTest::mouseClick(w.btnDateAddMonth[1], Qt::LeftButton);
    EXPECT_EQ(shownAfterTheStep(), QStringLiteral("28.02.2026"));
    // From an empty box the steps start at today.
    w.tbFormDate->clear();
    QTest::mouseClick(w.btnDateCount[1], Qt::LeftButton);
    // 12.03.2026 is one day after the fixture's today, 11.03.2026.
    EXPECT_EQ(shownAfterTheStep(), QStringLiteral("12.03.2026"));

    // With every weekday closed a day step still ends, four days on.
    for (int d = 1; d <= 7; ++d) {
        refdata::gWeekdays[d].Enabled = refdata::kFalse;
    }
    w.tbFormDate->setText(QStringLiteral("11.03.2026"));
    QTest::mouseClick(w.btnDateCount[1], Qt::LeftButton);
    // 11.03 plus four days is 15.03, so the search for an open day is bounded and cannot loop
    // forever.
    EXPECT_EQ(shownAfterTheStep(), QStringLiteral("15.03.2026"));
    // While code fills controls, the day step does nothing; the month step still acts.
    core::gIgnoreEvents = true;
    // The MouseUp handlers are called directly, so the gIgnoreEvents check is hit without the
    // click path.
    w.btnDateCount_MouseUp(1);
    EXPECT_FALSE(w.Timer1->isActive());
    w.btnDateAddMonth_MouseUp(1);
    core::gIgnoreEvents = false;
    // The month step went from 15.03 to 15.04 despite gIgnoreEvents; the pending timer came from
    // that step.
    EXPECT_EQ(shownAfterTheStep(), QStringLiteral("15.04.2026"));
}

TEST_F(CalendarWindowTest, QuickStepClicksGiveOneRefill) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    w.tbFormDate->setText(QStringLiteral("09.03.2026"));  // a Monday
    const int before = views.fills;
    for (int click = 0; click < 5; ++click) {
        // Five quick clicks from Monday 09.03 skip the weekend: 10, 11, 12, 13, 16.
        QTest::mouseClick(w.btnDateCount[1], Qt::LeftButton);
    }
    // The box names no day before its refill.
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("09.03.2026"));
    EXPECT_EQ(views.fills, before);
    // gCurrentDate stays at 11.03.2026 until the refill runs.
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 11));
    // Waiting up to 10 seconds lets the timer fire on its own; the five steps collapse into one
    // fill that lands on 16.03.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Timer1->isActive(); }, 10000));
    EXPECT_EQ(views.fills, before + 1);
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 16));
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("16.03.2026"));
    // The wait cursor is gone once the refill ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A date typed while a step waits for its refill takes the step's place: the box shows it as
// typed, no refill comes of the step, and Enter shows the typed day.
TEST_F(CalendarWindowTest, ADateTypedWhileAStepWaitsReplacesTheStep) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    const int before = views.fills;
    QTest::mouseClick(w.btnDateCount[1], Qt::LeftButton);
    // ASSERT stops the test here if the click did not start the timer, because the rest depends on
    // it.
    ASSERT_TRUE(w.Timer1->isActive());
    w.tbFormDate->selectAll();
    // The typing replaces the selected text, and the edit stops the pending timer along with its
    // wait cursor.
    QTest::keyClicks(w.tbFormDate, QStringLiteral("20.03.2026"));
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("20.03.2026"));
    EXPECT_EQ(views.fills, before);
    QTest::keyClick(w.tbFormDate, Qt::Key_Return);
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 20));
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("20.03.2026"));
    EXPECT_EQ(views.fills, before + 1);
}

TEST_F(CalendarWindowTest, DateBoxAcceptsTypedDatesAndRefusesOthers) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    struct Case {
        const char* typed;
        QDate shown;
    };
    // Dots with a one-digit month, six digits as ddmmyy, eight digits as ddmmyyyy and a two-digit
    // year are all accepted, and each is shown as dd.MM.yyyy.
    for (const Case& c :
         {Case{"12.3.2026", QDate(2026, 3, 12)}, Case{"130326", QDate(2026, 3, 13)},
          Case{"16032026", QDate(2026, 3, 16)}, Case{"17.03.26", QDate(2026, 3, 17)}}) {
        enterDate(w, QString::fromLatin1(c.typed));
        EXPECT_EQ(core::gCurrentDate, vb::toOleDate(c.shown)) << c.typed;
        EXPECT_EQ(w.tbFormDate->text(), c.shown.toString(QStringLiteral("dd.MM.yyyy"))) << c.typed;
    }
    const int fills = views.fills;
    // An impossible day and month, and a word, are both refused with a status message; the date
    // stays at the last good one, 17.03.
    for (const char* wrong : {"32.13.2026", "tomorrow"}) {
        enterDate(w, QString::fromLatin1(wrong));
        EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("Incorrect date format")) << wrong;
        EXPECT_EQ(core::gCurrentDate, day(2026, 3, 17)) << wrong;
    }
    // Enter refreshes even when the date stays.
    EXPECT_EQ(views.fills, fills + 2);
    // A valid date takes the warning away.
    enterDate(w, QStringLiteral("18.03.2026"));
    EXPECT_EQ(w.StatusBar1->currentMessage(), QString());
}

TEST_F(CalendarWindowTest, AViewsStatusGoesWithTheView) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // The resource week shows its resource's name in the status line.
    w.StatusBar1->showMessage(QStringLiteral("Adler"));
    // Refreshing the day plan clears status text left by an earlier view.
    w.ActualizeTable(0);
    EXPECT_EQ(w.StatusBar1->currentMessage(), QString());
}

TEST_F(CalendarWindowTest, RelativeDayWordAndDayFilterFollowTheDate) {
    calendar::FrmTerminliste& w = window();
    struct Case {
        const char* date;
        const char* word;
    };
    // TitleSuffix names the days from two before to two after the fixture's today, 11.03. The date
    // 16.03 lies beyond that range and gets no word.
    for (const Case& c :
         {Case{"09.03.2026", "day before yesterday"}, Case{"10.03.2026", "yesterday"},
          Case{"11.03.2026", "today"}, Case{"12.03.2026", "tomorrow"},
          Case{"13.03.2026", "day after tomorrow"}, Case{"16.03.2026", ""}}) {
        w.tbFormDate->setText(QString::fromLatin1(c.date));
        w.ActualizeFormDate();
        EXPECT_EQ(w.TitleSuffix, QString::fromLatin1(c.word)) << c.date;
    }
    // DayFilter ends before the day after the last date set (16.03), written month/day/year
    // between # signs.
    EXPECT_TRUE(w.DayFilter.startsWith(QStringLiteral(" Datum_Beginn < #03/17/2026")));
}

TEST_F(CalendarWindowTest, TodayScrollsToTheCurrentTime) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    ui::GridModel& g = w.grid();
    // A viewport only 60 pixels high makes the grid scrollable, so topRow means something.
    w.MSFlexGrid1->resize(300, 60);
    g.setRows(60);  // slots of 15 minutes from 07:30
    // Processing events lets the resize take effect before the scroll.
    QApplication::processEvents();
    w.tbFormDate->setText(QStringLiteral("01.01.2026"));
    QTest::mouseClick(w.btnheute, Qt::LeftButton);
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("11.03.2026"));
    // min with maxTopRow, because the grid cannot scroll past its last full page.
    EXPECT_EQ(g.topRow(), std::min(1 + 10, g.maxTopRow()));  // 10:00 is the 11th slot

    // At 06:00, before the first slot, the grid scrolls to the first data row, 1.
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(6, 0)); });
    w.btnheute_Click();
    EXPECT_EQ(g.topRow(), 1);
}

TEST_F(CalendarWindowTest, BookmarkAndLastPlannedDay) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // The bookmark entry stays hidden until a day is bookmarked.
    EXPECT_FALSE(w.menuBookmarkedDate->isVisible());
    enterDate(w, QStringLiteral("20.03.2026"));
    w.menuBookmarkThisDay->trigger();
    EXPECT_TRUE(w.menuBookmarkedDate->isVisible());
    EXPECT_EQ(w.menuBookmarkedDate->text(), QStringLiteral(">> 20.03.2026"));
    EXPECT_EQ(w.menuBookmarkedGotoDate->text(), QStringLiteral("20.03.2026 (Bookmark)"));
    w.menuToday->trigger();
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 11));
    w.menuBookmarkedGotoDate->trigger();
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 20));

    // Without appointments the last planned day is today.
    w.menuLastPlannedDay->trigger();
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 11));
    // OLE dates count days, so an hour is 1/24.
    const double hour = 1.0 / 24.0;
    // The two appointments are added out of order. The later day, 20.05, still wins, so the search
    // takes the greatest begin date rather than the last row.
    data.row(QStringLiteral("Termine"),
             {{QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(day(2026, 5, 20) + 9 * hour)},
              {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(day(2026, 5, 20) + 14 * hour)}});
    data.row(QStringLiteral("Termine"),
             {{QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(day(2026, 4, 2) + 9 * hour)},
              {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(day(2026, 4, 2) + 10 * hour)}});
    w.menuLastPlannedDay->trigger();
    EXPECT_EQ(core::gCurrentDate, day(2026, 5, 20));
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("20.05.2026"));
}

TEST_F(CalendarWindowTest, PatternWeekIsSetOnlyAfterConfirmation) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // A master week is already stored, starting 05.01.2026.
    core::gCopyMusterDatum = day(2026, 1, 5);
    enterDate(w, QStringLiteral("12.03.2026"));
    {
        // Each scope scripts the one prompt that its trigger raises.
        PromptScript prompts;
        prompts.expectMessage("instead of the 05.01.2026 as master week", ui::vbCancel);
        w.menuSetMusterwoche->trigger();
    }
    // Cancel keeps the old master week.
    EXPECT_EQ(core::gCopyMusterDatum, day(2026, 1, 5));
    {
        PromptScript prompts;
        prompts.expectMessage("starting the 09.03.2026", ui::vbOK);
        w.menuSetMusterwoche->trigger();
    }
    // OK stores the Monday of the week of 12.03, which is 09.03, both in memory and in the
    // preferences.
    EXPECT_EQ(core::gCopyMusterDatum, day(2026, 3, 9));
    EXPECT_EQ(core::GetPreference(QStringLiteral("CopyMusterDatum"), 8, vb::Variant()).toDouble(),
              day(2026, 3, 9));
    w.menuToday->trigger();
    // menuMasterWeek goes to the stored week's Monday.
    w.menuMasterWeek->trigger();
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("09.03.2026"));
}

TEST_F(CalendarWindowTest, ViewTitlesCarryTheActiveOptions) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // PrintTitle is the view name with the names of the active options in front.
    const auto title = [&w] { return w.PrintTitle; };
    w.menuShowCollisions->trigger();
    EXPECT_EQ(title(), QStringLiteral("Overlaps Day"));
    // The menu options exclude each other: turning one on turns the others off.
    w.menuShowBasic->trigger();
    EXPECT_EQ(title(), QStringLiteral("basic design appointments Day"));
    EXPECT_FALSE(w.ShowCollisions);
    QTest::mouseClick(w.btnShowAvailable, Qt::LeftButton);
    EXPECT_EQ(title(), QStringLiteral("Available times Day"));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Available times Day ")));
    w.menuShowCollisions->trigger();
    EXPECT_FALSE(w.ShowAvailable);

    // Set directly, all three options can be on at once, and the caption lists them as available,
    // overlaps, basic.
    w.ShowAvailable = true;
    w.ShowCollisions = true;
    w.ShowBasicOnly = true;
    EXPECT_EQ(w.AddViewOptionsCaption(QStringLiteral("X")),
              QStringLiteral("Available times Overlaps basic design appointments X"));

    // The free-times command does nothing outside the time-slot views.
    w.ShowAvailable = false;
    // Mode 7 is outside the time-slot views, so the command neither toggles the option nor fills.
    calendar::gTableMode = 7;
    const int fills = views.fills;
    w.btnShowAvailable_Click();
    EXPECT_FALSE(w.ShowAvailable);
    EXPECT_EQ(views.fills, fills);
}

TEST_F(CalendarWindowTest, DayOverviewTakesTheDayOfTheSelection) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(1);  // one-week plan
    // TableCells holds a column's day as an integer OLE date; column 3 gets 18.03, so selecting
    // that column names that day.
    w.TableCells.at(0, 3, 0) = static_cast<qint32>(day(2026, 3, 18));
    w.SelCol = 3;
    views.calls.clear();
    w.menuTagesansicht->trigger();
    EXPECT_EQ(calendar::gTableMode, 0);
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 18));
    // The day plan is rebuilt for all resources (-1).
    EXPECT_EQ(views.calls.first(), QStringLiteral("InitDayTable -1"));
    // In the day plan the day stays, shown again with every option off.
    w.ShowCollisions = true;
    w.menuTagesansicht->trigger();
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 18));
    EXPECT_FALSE(w.ShowCollisions);
}

TEST_F(CalendarWindowTest, HighlightedPersonCellsChangeColourAndBack) {
    constexpr qint32 grey = 0xD0D0D0;
    constexpr qint32 green = 0x00FF00;
    constexpr qint32 orange = 0x00C0FF;
    views.persons = {{5, 0, 7}, {0, 5, 1}, {-1, 0, 0}};
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    ui::GridModel& g = w.grid();
    const auto colour = [&g](int r, int c) {
        g.setRow(r);
        g.setCol(c);
        return g.cellBackColor();
    };
    // Highlighting person 5 greys the grid background with a darker grid line and then colours the
    // person cells.
    w.SelCellPatId = 5;
    w.menuShowPatTermine->trigger();
    EXPECT_EQ(g.backColor(), grey);
    EXPECT_EQ(g.gridColor(), 0xB0B0B0);
    EXPECT_EQ(colour(1, 1), orange);
    EXPECT_EQ(colour(1, 3), green);
    EXPECT_EQ(colour(2, 2), orange);
    EXPECT_EQ(colour(2, 3), green);  // the dummy person
    EXPECT_EQ(colour(3, 1), grey);   // a freed pattern slot
    EXPECT_EQ(colour(1, 2), grey);
    EXPECT_FALSE(core::gIgnoreEvents);

    // Refreshing paints the cells anew.
    w.btnRefresh->click();
    EXPECT_EQ(colour(1, 1), 0);
    EXPECT_EQ(g.backColor(), 0xFFFFFF);

    // The plain highlight command colours person 5's cell (1,1) green and leaves the cells of
    // other persons grey.
    w.menuHighlightPatTermine->trigger();
    EXPECT_EQ(colour(1, 1), green);
    EXPECT_EQ(colour(1, 3), grey);
    EXPECT_EQ(colour(2, 3), grey);

    // Mode 1 for a person without cells leaves every data cell grey; mode 0 without a
    // person colours every person cell green.
    w.HighlightPatTermine(1, 99);
    EXPECT_EQ(colour(1, 1), grey);
    w.HighlightPatTermine(0, -1);
    EXPECT_EQ(colour(1, 1), green);
    EXPECT_EQ(colour(3, 1), grey);
}

TEST_F(CalendarWindowTest, PersonViewsAndTimeSpan) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    core::gSelectedPatId = 42;
    views.calls.clear();
    // The person week is filled for core::gSelectedPatId.
    w.btnPatWeek_Click();
    EXPECT_EQ(views.calls.last(), QStringLiteral("Fill_PatWeekTable 42"));
    EXPECT_EQ(calendar::gTableMode, 11);

    // The person's list: the first showing selects the future; a second adds no column.
    w.ShowPatientenTermine(42);
    // Mode 1 is the person's appointment list; its first showing sets time span 1.
    EXPECT_EQ(calendar::gTableMode, 1);
    EXPECT_EQ(w.CurrentTimeSpan, 1);
    const int cols = w.grid().cols();
    EXPECT_EQ(w.grid().textMatrix(0, cols - 1), QStringLiteral("Price"));
    // Checking the radio button updates CurrentTimeSpan through its handler.
    w.optTimeSpan[2]->setChecked(true);
    EXPECT_EQ(w.CurrentTimeSpan, 2);
    // Showing the list again must not append the Price column a second time, and it keeps the
    // chosen span.
    w.ShowPatientenTermine(42);
    EXPECT_EQ(w.grid().cols(), cols);
    EXPECT_EQ(w.CurrentTimeSpan, 2);
}

TEST_F(CalendarWindowTest, DatePickedInThePickerIsShownOnReturn) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    QTest::mouseClick(w.cmdCalendar, Qt::LeftButton);
    core::FrmCalendar& picker = core::frmCalendar();
    EXPECT_TRUE(picker.isVisible());
    // The picker opens on the window's current date.
    EXPECT_EQ(picker.Value(), day(2026, 3, 11));
    // FillDateTable moves the picker to 22.04 so its Value can be checked.
    picker.FillDateTable(day(2026, 4, 22));
    const vb::OleDate picked = picker.Value();
    ASSERT_EQ(picked, day(2026, 4, 22));
    // A double-clicked day is taken at once, without waiting for the window to be activated
    // (which never happens without a window manager).
    const int fills = views.fills;
    // The double click hits the grid centre, whatever day lies there, so only a change away from
    // 11.03 is asserted.
    QTest::mouseDClick(picker.MSFlexGrid1->viewport(), Qt::LeftButton, {},
                       picker.MSFlexGrid1->viewport()->rect().center());
    EXPECT_FALSE(picker.isVisible());
    const vb::OleDate chosen = core::gCurrentDate;
    EXPECT_NE(chosen, day(2026, 3, 11));
    EXPECT_EQ(w.tbFormDate->text(), vb::Format(vb::Variant::fromDate(chosen), "dd.mm.yyyy"));
    EXPECT_EQ(views.fills, fills + 1);
    // A later activation leaves the date alone.
    w.Form_Activate();
    EXPECT_EQ(views.fills, fills + 1);

    // A day handed back by leaving the picker is taken when the window is activated.
    QTest::mouseClick(w.cmdCalendar, Qt::LeftButton);
    picker.FillDateTable(day(2026, 4, 22));
    ASSERT_EQ(picker.Value(), picked);
    // Deactivating the picker hands the day back without a refill; the refill waits for the
    // window's activation.
    picker.Form_Deactivate();
    EXPECT_EQ(views.fills, fills + 1);
    w.Form_Activate();
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("22.04.2026"));
    EXPECT_EQ(core::gCurrentDate, picked);
    EXPECT_EQ(views.fills, fills + 2);
}

// Esc hands the current day back like Enter; once the calendar window is active again, the
// picker is still the window left last.
TEST_F(CalendarWindowTest, EscInThePickerLeavesThePickerAsTheWindowLeftLast) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    // The ASSERTs stop the test early if window activation never arrives.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.cmdCalendar, Qt::LeftButton);
    core::FrmCalendar& picker = core::frmCalendar();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    // Right moves the picker one day on, from 11.03 to 12.03, and Esc hands that day back.
    QTest::keyClick(picker.MSFlexGrid1, Qt::Key_Right);
    QTest::keyClick(picker.MSFlexGrid1, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QCoreApplication::processEvents();
    EXPECT_FALSE(picker.isVisible());
    // gLastFormName keeps the picker's form name in upper case after the window is active again.
    EXPECT_EQ(ui::gLastFormName, QStringLiteral("FRMCALENDAR"));
    EXPECT_EQ(core::gCurrentDate, day(2026, 3, 12));
    EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("12.03.2026"));
}
