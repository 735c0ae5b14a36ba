// The views of the calendar window filled from the example appointments, in a window of
// 1024x768, read as the grid's painter draws them: the texts of every view's header rows
// and columns whole; the weeks of one resource and of one person and the rough overview,
// where every day's calendar week, weekday and date show whole in the day's column; the
// rough list's dates, the free-slot table's days and the one-week plan's resources. In
// each language with its regional dates.
#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <utility>

#include "calendar/calendar_state.h"
#include "core/data_storage_test.h"
#include "core/db_connection.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
#include "running_program.h"
#include "shown_texts.h"
#include "support/prompt_script.h"

namespace {

// The interface language, the regional settings and how a day and month and a whole date
// read there (patterns of QDate::toString).
struct Region {
    const char* language;
    QLocale locale;
    const char* dayMonth;
    const char* date;
};

class WeekPlanDates : public RunningProgram, public ::testing::WithParamInterface<Region> {
  protected:
    void SetUp() override {
        RunningProgram::SetUp();
        locale_ = QLocale();
        QLocale::setDefault(region().locale);
    }
    void TearDown() override {
        RunningProgram::TearDown();
        QLocale::setDefault(locale_);
        vb::resetClock();
        core::gStorageDateWarned = false;
    }
    static const Region& region() { return GetParam(); }

    // Clicks the tab of the first page that shows the week of one resource.
    void clickWeekPlanTab() { clickPageTab(8); }
    // Clicks the tab of the first page of the page type.
    void clickPageTab(int pageType) {
        QTabBar* tabs = calendarWindow().TabStrip1;
        for (int t = 0; t < tabs->count(); ++t) {
            const int page = tabs->tabData(t).toInt();
            if (refdata::gPages.value(page).PageType == pageType) {
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(t).center());
                QApplication::processEvents();
                return;
            }
        }
        FAIL() << "no page of page type " << pageType;
    }
    // Starts the program with the example appointments on Wednesday 12/16/2026: the days
    // shown run into January of the next year.
    void startOnWednesday() {
        vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(11, 0)); });
        core::gStorageDateWarned = true;
        start(QString::fromLatin1(region().language), true);
    }
    // Shows the day plan and clicks the first appointment of a person in its first column.
    void clickPersonsAppointment() {
        calendar::FrmTerminliste& w = calendarWindow();
        const ui::GridModel& g = w.grid();
        pressKey(Qt::Key_1, Qt::ControlModifier);
        ASSERT_EQ(calendar::gTableMode, 0);
        int row = g.fixedRows();
        while (row < g.rows() && w.TableCells.value(row, 1, 1) <= 0)
            ++row;
        ASSERT_LT(row, g.rows());
        w.grid().setTopRow(row);
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(g.colPosPx(1) + 3, g.rowPosPx(row) + 3));
    }
    // Clicks a person's appointment of the day plan, then the button that shows one of the
    // person's views.
    void showPersonsView(QToolButton* button) {
        clickPersonsAppointment();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Adds a page of the page type over the first three practitioners, after the example's
    // pages, as the page editor stores one, and loads the pages again.
    void addPage(int pageType) {
        core::gDB.execute(
            QStringLiteral(
                "INSERT INTO Pages (Kennummer, Name, Resources, PageType, page_order_id, "
                "TableTimeDiff, ZeitBeginn, ZeitEnde, DisplayDays, pg_min_duration_filter, "
                "pg_apptype_filter) SELECT Max(Kennummer) + 1, 'Page %1', 'D1;D2;D3;', %1, "
                "Max(page_order_id) + 1, 15, 7.5 / 24, 18 / 24, 28, 0, '' FROM Pages")
                .arg(pageType));
        calendarWindow().menuReloadRessources->trigger();
        QApplication::processEvents();
    }
    // The calendar window, shown at 1024x768.
    calendar::FrmTerminliste& calendarAt1024x768() {
        calendar::FrmTerminliste& w = calendarWindow();
        w.showNormal();
        w.resize(1024, 768);
        QApplication::processEvents();
        EXPECT_EQ(w.size(), QSize(1024, 768));
        return w;
    }

    QLocale locale_;
};

// Every text of the grid's header rows and columns in view shows whole, as the grid's
// painter draws it in the room it gives it.
void expectHeadersWhole(const ui::GridModel& g, const Region& region) {
    const QStringList cut = CutHeaderCells(g);
    EXPECT_TRUE(cut.isEmpty()) << region.language << ":\n"
                               << cut.join(QLatin1Char('\n')).toStdString();
}

// The region's short name of the day's weekday, without a full stop at its end ("Mo." is
// "Mo").
QString shortDayName(const QLocale& locale, QDate day) {
    QString name = locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

// The day columns of the view shown: one for each of the 29 days from Wednesday
// 12/16/2026, each dated as the region writes a day and month and named by the start of
// the region's short weekday name (two letters at least, no two days of a week alike),
// every header whole.
void expectDaysWhole(const ui::GridModel& g, const Region& region) {
    QDate day(2026, 12, 16);
    int shown = 0;
    QStringList names;
    for (int c = g.fixedCols(); c < g.cols(); ++c, day = day.addDays(1)) {
        ASSERT_GT(g.colWidthPx(c), 0) << "every weekday is worked";
        ++shown;
        const QString date = ui::gridDisplayText(g.textMatrix(2, c)).remove(u'\n');
        EXPECT_EQ(date, day.toString(QString::fromLatin1(region.dayMonth))) << "column " << c;
        const QString name = ui::gridDisplayText(g.textMatrix(1, c));
        EXPECT_TRUE(name.size() >= 2 && shortDayName(region.locale, day).startsWith(name))
            << "column " << c << ": \"" << name.toStdString() << "\" for "
            << shortDayName(region.locale, day).toStdString();
        names << name;
    }
    EXPECT_EQ(shown, 29);
    names = names.mid(0, 7);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 7) << names.join(u' ').toStdString();
    expectHeadersWhole(g, region);
}

// The week plan (one resource's 29 days, as the example's page shows them) and a person's
// week, which shares its day columns.
TEST_P(WeekPlanDates, EveryDayShowsWholeInItsColumn) {
    // Wednesday 12/16/2026: the days shown run into January of the next year.
    vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(11, 0)); });
    core::gStorageDateWarned = true;
    start(QString::fromLatin1(region().language), true);
    calendar::FrmTerminliste& w = calendarWindow();
    PromptScript prompts;
    w.showNormal();
    w.resize(1024, 768);
    QApplication::processEvents();
    ASSERT_EQ(w.size(), QSize(1024, 768));
    const ui::GridModel& g = w.grid();

    clickWeekPlanTab();
    QApplication::processEvents();
    ASSERT_EQ(calendar::gTableMode, 8);
    {
        SCOPED_TRACE("week plan");
        expectDaysWhole(g, region());
    }

    // A person's week: a person's appointment of the day plan clicked, then its button.
    showPersonsView(w.btnPatWeek);
    ASSERT_EQ(calendar::gTableMode, 11);
    {
        SCOPED_TRACE("a person's week");
        expectDaysWhole(g, region());
    }
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

// The rough overview of a page of four weeks, whose day columns are narrower than a date
// and, in English, than a weekday name.
TEST_P(WeekPlanDates, FourWeeksOfTheOverviewShowEveryDayWhole) {
    startOnWednesday();
    PromptScript prompts;
    // The page shows 28 days after the first, as the page editor sets it.
    core::gDB.execute(QStringLiteral("UPDATE Pages SET DisplayDays = 28 WHERE PageType = 10"));
    calendarWindow().menuReloadRessources->trigger();
    QApplication::processEvents();
    calendar::FrmTerminliste& w = calendarAt1024x768();
    clickPageTab(10);
    ASSERT_EQ(calendar::gTableMode, 10);
    expectDaysWhole(w.grid(), region());
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

// The free-slot table of the resource of an appointment: each row's day label, the short
// weekday name and the date, shows whole.
TEST_P(WeekPlanDates, TheFreeSlotTableShowsEveryDayWhole) {
    startOnWednesday();
    PromptScript prompts;
    calendar::FrmTerminliste& w = calendarAt1024x768();
    const ui::GridModel& g = w.grid();
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    QApplication::processEvents();
    ASSERT_TRUE(appointment.isVisible());
    QTabBar* tabs = appointment.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QTest::mouseClick(appointment.btnShowGapTable, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(calendar::gTableMode, 5);
    ASSERT_GT(g.rows(), 7);
    const QString datePattern = QString::fromLatin1(region().date);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QString label = g.textMatrix(r, 0);
        const QDate day = QDate::fromString(label.section(QStringLiteral(", "), 1), datePattern);
        ASSERT_TRUE(day.isValid()) << "row " << r << ": " << label.toStdString();
        EXPECT_EQ(label, shortDayName(region().locale, day) + QStringLiteral(", ") +
                             day.toString(datePattern))
            << "row " << r;
    }
    expectHeadersWhole(g, region());
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    appointment.close();
}

// Every view a page or a command of the calendar window shows, at 1024x768: the texts of
// its header rows and columns (weeks, weekdays, dates, times, resources and the columns'
// names) show whole.
TEST_P(WeekPlanDates, EveryViewShowsItsHeadersWhole) {
    startOnWednesday();
    addPage(16);  // the year plan by months
    addPage(17);  // appointment sequences
    PromptScript prompts;
    calendar::FrmTerminliste& w = calendarAt1024x768();
    const ui::GridModel& g = w.grid();
    QList<int> modes;
    for (int t = 0; t < w.TabStrip1->count(); ++t) {
        QTest::mouseClick(w.TabStrip1, Qt::LeftButton, Qt::NoModifier,
                          w.TabStrip1->tabRect(t).center());
        QApplication::processEvents();
        SCOPED_TRACE(testing::Message() << "page " << t << ", view " << calendar::gTableMode);
        modes << calendar::gTableMode;
        expectHeadersWhole(g, region());
    }
    // The views that commands show: a person's appointments and week, the list of absences.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"a person's appointments", [&] { showPersonsView(w.btnShowPatientenTermine); }},
        {"a person's week", [&] { showPersonsView(w.btnPatWeek); }},
        {"the list of absences",
         [&] {
             w.menuUrlaubsplan->trigger();
             QApplication::processEvents();
         }},
    };
    for (const auto& [name, show] : commands) {
        show();
        SCOPED_TRACE(testing::Message() << name << ", view " << calendar::gTableMode);
        modes << calendar::gTableMode;
        expectHeadersWhole(g, region());
    }
    EXPECT_EQ(modes, QList<int>({0, 9, 8, 7, 10, 15, 16, 17, 1, 11, 4}));
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

// The rough list of the example's vacation plan: every day's date in the region's short
// date form, its year whole, as shown.
TEST_P(WeekPlanDates, TheRoughListShowsEveryDateWhole) {
    startOnWednesday();
    PromptScript prompts;
    calendar::FrmTerminliste& w = calendarAt1024x768();
    clickPageTab(7);
    ASSERT_EQ(calendar::gTableMode, 7);
    constexpr int kDateCol = 2;
    int dates = 0;
    for (const ShownCell& cell : ShownHeaderCells(w.grid())) {
        if (cell.col != kDateCol || cell.row < 1)
            continue;
        ++dates;
        const QDate day = QDate(2026, 12, 16).addDays(cell.row - 1);
        EXPECT_EQ(cell.text, day.toString(QString::fromLatin1(region().date)))
            << "row " << cell.row;
        EXPECT_TRUE(cell.whole) << "row " << cell.row << ": " << cell.text.toStdString();
    }
    EXPECT_GE(dates, 20) << "the rows of the days in view";
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

// The one-week plan of a practice whose practitioners' names differ only after their
// seventh letter, at 1024x768: every day's header names each practitioner whole (on
// several lines), so no two show alike; a window wide enough shows each name on one line.
TEST_P(WeekPlanDates, TheWeekPlanTellsEveryResourceApart) {
    startOnWednesday();
    const QStringList names = {QStringLiteral("Dr. Schmidt"), QStringLiteral("Dr. Schneider"),
                               QStringLiteral("Dr. Schneiderhahn")};
    for (int id = 1; id <= 3; ++id)
        core::gDB.execute(QStringLiteral("UPDATE DocRooms SET Name = ? WHERE Kennummer = ?"),
                          {names[id - 1], id});
    calendarWindow().menuReloadRessources->trigger();
    QApplication::processEvents();
    PromptScript prompts;
    calendar::FrmTerminliste& w = calendarAt1024x768();
    const ui::GridModel& g = w.grid();
    clickPageTab(9);
    ASSERT_EQ(calendar::gTableMode, 9);
    constexpr int kResourceRow = 2;
    const auto withoutBlanks = [](QString text) {
        return text.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    };
    QMap<int, QStringList> shownByDay;
    for (const ShownCell& cell : ShownHeaderCells(g)) {
        if (cell.row != kResourceRow || cell.col < g.fixedCols())
            continue;
        const QString name = names.value(g.colData(cell.col) - 1);
        EXPECT_TRUE(cell.whole) << "column " << cell.col << ": " << cell.text.toStdString();
        EXPECT_EQ(withoutBlanks(cell.text), withoutBlanks(name)) << "column " << cell.col;
        shownByDay[w.TableCells.value(0, cell.col, 0)] << cell.text;
    }
    EXPECT_EQ(shownByDay.size(), 7) << "the days of the week";
    for (QStringList shown : shownByDay) {
        EXPECT_EQ(shown.size(), 3);
        shown.removeDuplicates();
        EXPECT_EQ(shown.size(), 3) << shown.join(QStringLiteral(" | ")).toStdString();
    }

    w.resize(2560, 768);
    QApplication::processEvents();
    for (int c = g.fixedCols(); c < g.cols(); ++c)
        EXPECT_EQ(g.textMatrix(kResourceRow, c), names.value(g.colData(c) - 1)) << "column " << c;
    EXPECT_TRUE(CutHeaderCells(g).isEmpty()) << CutHeaderCells(g).join('\n').toStdString();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WeekPlanDates,
    ::testing::Values(
        Region{"EN", QLocale(QLocale::English, QLocale::UnitedStates), "MM/dd", "MM/dd/yyyy"},
        Region{"DE", QLocale(QLocale::German, QLocale::Germany), "dd.MM", "dd.MM.yyyy"},
        Region{"SP", QLocale(QLocale::Spanish, QLocale::Spain), "dd/MM", "dd/MM/yyyy"}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
