/*
 * Drives the calendar picker form through its public members: ShowDate fills a 7×7 grid whose row
 * 0 holds weekday names and rows 1 to 6 hold 42 consecutive days, the month and year lists and the
 * step buttons refill it, and Value reads the date of the grid's current cell. Closing the picker
 * hands the chosen day to the requesting window through TakeCalendarDate. The fixture fixes the
 * language, the locale and the clock so captions, colours and today's cell are predictable, and
 * resets the form registry so each test gets a fresh picker.
 */
#include "core/date_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"

namespace {

// Expected cell colours for CellColours, compared with the grid's effective back and fore colours
// of a day cell.
constexpr qint32 kSilver = 0xC0C0C0;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kLightBlue = 0xFFC090;
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kOrange = 0x0080FF;
constexpr qint32 kRed = 0x0000FF;

vb::OleDate ole(int y, int m, int d) {
    return vb::toOleDate(QDate(y, m, d));
}

// The picker in English with today fixed at Tuesday 12 March 2024; each test starts with
// a new picker.
class DatePickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        core::setTextLanguage("EN");
        // Every read of the program's clock returns 10:30 on 12 March 2024, which is the day the
        // grid marks as today.
        vb::setClock([] { return QDateTime(QDate(2024, 3, 12), QTime(10, 30)); });
        core::resetProgramState();
        ui::resetFormRegistry();
    }
    // Forms are unloaded before the registry is reset so the picker is destroyed, and the clock
    // and the weekday name source go back to their defaults so later tests see the real ones.
    void TearDown() override {
        ui::unloadAllForms();
        ui::resetFormRegistry();
        core::setWeekdayShortNameSource(nullptr);
        core::setTextLanguage(QString());
        vb::resetClock();
        QLocale::setDefault(QLocale::c());
    }

    core::FrmCalendar& picker() { return core::frmCalendar(); }
    ui::GridModel& grid() { return picker().MSFlexGrid1->model(); }

    // The date of a day cell, read through the picker's Value.
    vb::OleDate dateAt(int row, int col) {
        // Value reports the date of the grid's current cell, so the cursor is moved to the wanted
        // cell and put back afterwards; leaving it moved would change which day later checks treat
        // as selected.
        const int oldRow = grid().row();
        const int oldCol = grid().col();
        grid().setRow(row);
        grid().setCol(col);
        const vb::OleDate value = picker().Value();
        grid().setRow(oldRow);
        grid().setCol(oldCol);
        return value;
    }

    // The row and column of a date shown in the grid.
    std::pair<int, int> cellOf(vb::OleDate date) {
        // Offset in days from the first day cell; row 0 is the weekday header, hence the +1. For
        // 30 March 2024 with 26 February in the first cell the offset is 33, giving row 5, column
        // 5 (Saturday, with Monday in column 0).
        const int offset = static_cast<int>(date - dateAt(1, 0));
        return {offset / 7 + 1, offset % 7};
    }
};

TEST_F(DatePickerTest, SetUpShowsTheWindowWithItsCaptionsAndLists) {
    // The name source is called with 1 for Sunday and 2 for Monday, as the header checks below
    // show; the W prefix makes the header text traceable to this source.
    core::setWeekdayShortNameSource([](int w) { return QStringLiteral("W%1").arg(w); });
    picker().ShowDate(ole(2024, 3, 30));
    EXPECT_TRUE(picker().isVisible());
    EXPECT_EQ(picker().objectName(), "frmCalendar");
    EXPECT_EQ(picker().windowTitle(), "calendar tool");
    EXPECT_EQ(picker().MSFlexGrid1->toolTip(), "double-click to select this day");
    EXPECT_EQ(picker().btnMonthStep[0]->text(), "- M");
    EXPECT_EQ(picker().btnMonthStep[1]->text(), "+ M");
    EXPECT_EQ(picker().btnYearStep[0]->text(), "- Y");
    EXPECT_EQ(picker().btnYearStep[1]->text(), "+ Y");
    ASSERT_EQ(picker().listMonth->count(), 12);
    EXPECT_EQ(picker().listMonth->itemText(0), "January");
    // The year list holds 21 consecutive years, here 2021 to 2041 for a date in 2024.
    ASSERT_EQ(picker().listYear->count(), 21);
    EXPECT_EQ(picker().listYear->itemText(0), "2021");
    EXPECT_EQ(picker().listYear->itemText(20), "2041");
    EXPECT_EQ(grid().textMatrix(0, 0), "W2");  // Monday
    EXPECT_EQ(grid().textMatrix(0, 6), "W1");  // Sunday
    EXPECT_EQ(grid().rows(), 7);
    EXPECT_EQ(grid().cols(), 7);
    EXPECT_EQ(grid().fixedCols(), 0);
    EXPECT_EQ(picker().listMonth->currentText(), "March");
    EXPECT_EQ(picker().listYear->currentText(), "2024");
    // Only the day number shows.
    EXPECT_EQ(grid().textMatrix(1, 0), "26");
}

TEST_F(DatePickerTest, TheDaysFillTheWindowsWidthInEveryLanguage) {
    const struct {
        const char* code;
        QLocale locale;
    } languages[] = {{"DE", QLocale(QLocale::German, QLocale::Germany)},
                     {"EN", QLocale(QLocale::English, QLocale::UnitedKingdom)},
                     {"SP", QLocale(QLocale::Spanish, QLocale::Spain)}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        // Unloading first makes ShowDate build a new picker, so captions and widths come from the
        // language set just below.
        ui::unloadAllForms();
        QLocale::setDefault(language.locale);
        core::setTextLanguage(QString::fromLatin1(language.code));
        picker().ShowDate(ole(2024, 9, 30));
        // Layout of the grid and the lists happens through the event loop, so widths are read only
        // after pending events are processed.
        QApplication::processEvents();
        // No strip beside the days: the grid spans the inside of the window, and the seven
        // columns span the grid.
        const QWidget* grid = picker().MSFlexGrid1;
        EXPECT_EQ(grid->width(), picker().width() - 4);
        int columns = 0;
        for (int c = 0; c < 7; ++c)
            columns += this->grid().colWidthPx(c);
        EXPECT_EQ(columns, picker().MSFlexGrid1->viewport()->width());
        // The lists above show their longest entries.
        for (const QComboBox* list : {picker().listMonth, picker().listYear})
            EXPECT_GE(list->width(), list->sizeHint().width());
    }
}

TEST_F(DatePickerTest, TheWindowIsAToolWindowBelowTheMainWindowsTop) {
    // Registered under the main window's form name so that unloadAllForms, run in TearDown,
    // deletes it; nothing else frees it.
    auto* main = new QWidget;  // unloaded with the other forms
    main->setObjectName(QStringLiteral("frmTerminliste"));
    ui::registerForm(main);
    main->setGeometry(120, 90, 600, 400);
    main->show();
    core::gMainWindowLoaded = true;
    // With gMainWindowLoaded set, ShowDate places the picker against this window: left edges
    // aligned and the top 1000 twips below the main frame's top, converted to pixels with the main
    // window's TwipsPerPixelY.
    picker().ShowDate(ole(2024, 3, 30));
    const QRect frame = main->frameGeometry();
    EXPECT_EQ(picker().frameGeometry().topLeft(),
              QPoint(frame.left(), frame.top() + qRound(1000 / core::TwipsPerPixelY(main))));
    const Qt::WindowFlags flags = picker().windowFlags();
    // Masking keeps only the window type, so other flags may be set but the type itself must be
    // Qt::Tool.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

// ShowDate puts the first day cell on the Monday before the shown month's 1st, a whole week
// earlier when the 1st is itself a Monday; with 42 day cells the last one is firstCell plus 41
// days.
TEST_F(DatePickerTest, MonthGridsStartOnTheMondayBeforeTheMonthsEnd) {
    struct Case {
        QDate shown;
        QDate firstCell;
    };
    const Case cases[] = {
        {QDate(2024, 1, 15), QDate(2023, 12, 25)},  // the 1st a Monday: a whole week before
        {QDate(2024, 3, 30), QDate(2024, 2, 26)},
        {QDate(2024, 9, 1), QDate(2024, 8, 26)},   // the 1st a Sunday
        {QDate(2021, 2, 28), QDate(2021, 1, 25)},  // February on four whole weeks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toString(Qt::ISODate).toStdString());
        picker().ShowDate(vb::toOleDate(c.shown));
        EXPECT_EQ(picker().Value(), vb::toOleDate(c.shown));
        EXPECT_EQ(dateAt(1, 0), vb::toOleDate(c.firstCell));
        EXPECT_EQ(dateAt(6, 6), vb::toOleDate(c.firstCell.addDays(41)));
    }
}

// Unlike ShowDate, a month chosen in the list starts the grid on the Monday on or before its 1st,
// so January 2024 begins on 1 January itself; the day of month, 15, is kept across month and year
// changes.
TEST_F(DatePickerTest, ChoosingAMonthInTheListStartsOnTheMondayOnOrBeforeItsFirst) {
    picker().ShowDate(ole(2024, 1, 15));
    picker().listMonth->setCurrentIndex(1);  // February keeps the 15th
    EXPECT_EQ(picker().Value(), ole(2024, 2, 15));
    picker().listMonth->setCurrentIndex(0);
    EXPECT_EQ(dateAt(1, 0), ole(2024, 1, 1));
    EXPECT_EQ(picker().Value(), ole(2024, 1, 15));
    picker().listYear->setCurrentIndex(picker().listYear->findText("2025"));
    EXPECT_EQ(picker().Value(), ole(2025, 1, 15));
    EXPECT_EQ(dateAt(1, 0), ole(2024, 12, 30));
}

// Each case locates its day with cellOf and checks the shown number and both effective colours;
// days of another month get the silver background but keep the weekend text colours.
TEST_F(DatePickerTest, CellColours) {
    picker().ShowDate(ole(2024, 3, 30));
    struct Case {
        QDate day;
        qint32 back;  // 0: the grid's own
        qint32 fore;
    };
    const Case cases[] = {
        {QDate(2024, 3, 30), kLightBlue, kOrange},  // selected Saturday
        {QDate(2024, 2, 26), kSilver, kWhite},      // another month
        {QDate(2024, 3, 2), 0, kOrange},            // Saturday
        {QDate(2024, 3, 3), 0, kRed},               // Sunday
        {QDate(2024, 3, 5), 0, 0},                  // an ordinary day
        {QDate(2024, 3, 12), kGreen, 0},            // today
        {QDate(2024, 4, 6), kSilver, kOrange},      // Saturday of another month
        {QDate(2024, 4, 7), kSilver, kRed},         // Sunday of another month
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const auto [row, col] = cellOf(vb::toOleDate(c.day));
        EXPECT_EQ(grid().textMatrix(row, col), QString::number(c.day.day()));
        EXPECT_EQ(grid().effectiveBackColor(row, col), c.back ? c.back : grid().backColor());
        EXPECT_EQ(grid().effectiveForeColor(row, col), c.fore ? c.fore : grid().foreColor());
    }
    // Today is green also when it is the selected day; another fill resets the colours.
    picker().ShowDate(ole(2024, 3, 12));
    // Refilling with 12 March selected must show green for today over the selection colour, and 30
    // March, selected before, must return to the grid's background.
    auto [row, col] = cellOf(ole(2024, 3, 12));
    EXPECT_EQ(grid().effectiveBackColor(row, col), kGreen);
    std::tie(row, col) = cellOf(ole(2024, 3, 30));
    EXPECT_EQ(grid().effectiveBackColor(row, col), grid().backColor());
}

// Index 0 steps back and 1 forward. A day the target month lacks becomes that month's last day, so
// 31 January 2024 steps to 29 February and 29 February 2024 steps a year to 28 February 2025.
TEST_F(DatePickerTest, StepButtonsKeepTheDayOrTakeTheMonthsLast) {
    struct Case {
        QDate from;
        bool year;
        int index;
        QDate to;
    };
    const Case cases[] = {
        {QDate(2024, 1, 31), false, 1, QDate(2024, 2, 29)},
        {QDate(2023, 1, 31), false, 1, QDate(2023, 2, 28)},
        {QDate(2024, 3, 31), false, 0, QDate(2024, 2, 29)},
        {QDate(2024, 1, 15), false, 0, QDate(2023, 12, 15)},
        {QDate(2024, 2, 29), true, 1, QDate(2025, 2, 28)},
        {QDate(2024, 1, 15), true, 0, QDate(2023, 1, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        picker().ShowDate(vb::toOleDate(c.from));
        QPushButton* button =
            c.year ? picker().btnYearStep[c.index] : picker().btnMonthStep[c.index];
        button->click();
        EXPECT_EQ(picker().Value(), vb::toOleDate(c.to));
        EXPECT_EQ(picker().listMonth->currentIndex(), c.to.month() - 1);
    }
}

// February has no 31st, so choosing it from the list leaves Value at 0 with the cursor on the
// header cell, whereas the step buttons clamp to the month's last day.
TEST_F(DatePickerTest, AMonthWithoutTheChosenDayLeavesNoDaySelected) {
    picker().ShowDate(ole(2024, 1, 31));
    picker().listMonth->setCurrentIndex(1);
    EXPECT_EQ(picker().Value(), 0);
    EXPECT_EQ(grid().row(), 0);
    EXPECT_EQ(grid().col(), 0);
    // Stepping on from there starts at the first of the month shown.
    picker().btnMonthStep[1]->click();
    EXPECT_EQ(picker().Value(), ole(2024, 3, 1));
}

// 1990 is outside the year list, so the list keeps its previous entry while the grid and the month
// list follow the date.
TEST_F(DatePickerTest, AYearOutsideTheListFillsTheGridAndKeepsTheList) {
    picker().ShowDate(ole(2024, 3, 30));
    picker().ShowDate(ole(1990, 6, 1));
    EXPECT_EQ(picker().Value(), ole(1990, 6, 1));
    EXPECT_EQ(picker().listMonth->currentText(), "June");
    EXPECT_EQ(picker().listYear->currentText(), "2024");
}

// A date of 0 means none was given, and ShowDate takes gCurrentDate instead.
TEST_F(DatePickerTest, ShowDateWithoutDateShowsTheCurrentDate) {
    core::gCurrentDate = ole(2024, 5, 8);
    picker().ShowDate(0);
    EXPECT_EQ(picker().Value(), ole(2024, 5, 8));
}

// Each close path must hide the picker without unloading it, record its form name in gLastFormName
// and make the cell's date available to the requesting widget alone, exactly once.
TEST_F(DatePickerTest, ThePickedDayGoesBackOnlyToTheWindowThatAsked) {
    QWidget requester;
    QWidget other;
    struct Case {
        const char* how;
        std::function<void(core::FrmCalendar&)> close;
    };
    const Case cases[] = {
        {"Esc", [](core::FrmCalendar& p) { QTest::keyClick(p.MSFlexGrid1, Qt::Key_Escape); }},
        {"Enter", [](core::FrmCalendar& p) { QTest::keyClick(p.listMonth, Qt::Key_Return); }},
        {"double-click", [](core::FrmCalendar& p) { p.MSFlexGrid1_DblClick(); }},
        {"another window activated", [](core::FrmCalendar& p) { p.Form_Deactivate(); }},
        {"close box", [](core::FrmCalendar& p) { p.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Cleared so each case proves that its own close path sets the name.
        ui::gLastFormName.clear();
        picker().ShowDate(ole(2024, 1, 15), &requester);
        vb::OleDate date = 0;
        EXPECT_FALSE(core::TakeCalendarDate(&requester, date));  // not closed yet
        // Moving the cursor to 20 January makes that the day handed back, not the one ShowDate
        // selected.
        const auto [row, col] = cellOf(ole(2024, 1, 20));
        grid().setRow(row);
        grid().setCol(col);
        c.close(picker());
        EXPECT_FALSE(picker().isVisible());
        EXPECT_TRUE(core::frmCalendarLoaded());  // only hidden
        EXPECT_EQ(ui::gLastFormName, "FRMCALENDAR");
        EXPECT_FALSE(core::TakeCalendarDate(&other, date));
        EXPECT_TRUE(core::TakeCalendarDate(&requester, date));
        EXPECT_EQ(date, ole(2024, 1, 20));
        EXPECT_FALSE(core::TakeCalendarDate(&requester, date));  // handed over once
    }
    // A double-click on the header hands back no date.
    picker().ShowDate(ole(2024, 1, 15), &requester);
    // Row 0 holds weekday names, so a double-click there picks no date.
    grid().setRow(0);
    picker().MSFlexGrid1_DblClick();
    vb::OleDate date = 0;
    EXPECT_FALSE(core::TakeCalendarDate(&requester, date));
}

// With no requester given, the window active when ShowDate is called becomes the requester;
// showing the picker again while the picker itself is active keeps that first requester.
TEST_F(DatePickerTest, WithoutRequesterTheActiveWindowAsks) {
    QWidget requester;
    requester.show();
    requester.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&requester));
    picker().ShowDate(ole(2024, 1, 15));
    // Shown again from within the picker: the day still goes to the first window.
    picker().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker()));
    picker().ShowDate(ole(2024, 2, 10));
    picker().MSFlexGrid1_DblClick();
    vb::OleDate date = 0;
    EXPECT_TRUE(core::TakeCalendarDate(&requester, date));
    EXPECT_NE(date, 0);
}

// The picker is a registered form, so unloadAllForms destroys it and frmCalendarLoaded reports
// false afterwards.
TEST_F(DatePickerTest, UnloadingAllFormsDestroysThePicker) {
    picker().ShowDate(ole(2024, 1, 15));
    EXPECT_TRUE(ui::registeredForms().contains(&picker()));
    ui::unloadAllForms();
    EXPECT_FALSE(core::frmCalendarLoaded());
}

}  // namespace
