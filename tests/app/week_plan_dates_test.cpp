// The views that name a day in a header or a cell, filled from the example appointments, in
// a calendar window of 1024x768: the weeks of one resource and of one person and the rough
// overview, where every day's calendar week, weekday and date show whole in the day's
// column, the free-slot table's days, and the one-week plan's resources as the grid's
// painter draws them. In each language with its regional dates.
#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QMap>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <string>

#include "calendar/calendar_state.h"
#include "core/data_storage_test.h"
#include "core/db_connection.h"
#include "cut_texts.h"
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

// The header cells of the shown day columns whose text needs more room than the cell
// gives it: wider than the cell (each line) or more lines than it is high. One entry per
// cell.
QStringList cutDayHeaders(const ui::GridModel& g) {
    QStringList cut;
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        if (g.colWidthPx(c) == 0)
            continue;
        for (int r = 0; r < g.fixedRows(); ++r) {
            const ui::GridBlock block = g.mergedBlock(r, c);
            const int width = g.colLeftPx(block.right + 1) - g.colLeftPx(block.left);
            const int height = g.rowTopPx(block.bottom + 1) - g.rowTopPx(block.top);
            const QFontMetrics metrics(g.effectiveFont(r, c));
            const QStringList lines = ui::gridDisplayText(g.textMatrix(r, c)).split(u'\n');
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, metrics.horizontalAdvance(line));
            const int neededWidth = widest + 2 * ui::kGridTextMarginX + 1;
            const int neededHeight = static_cast<int>(lines.size()) * metrics.lineSpacing() +
                                     2 * ui::kGridTextMarginY + 1;
            if (neededWidth > width || neededHeight > height) {
                cut << QStringLiteral("row %1, column %2: \"%3\" needs %4x%5 of %6x%7 px")
                           .arg(r)
                           .arg(c)
                           .arg(g.textMatrix(r, c))
                           .arg(neededWidth)
                           .arg(neededHeight)
                           .arg(width)
                           .arg(height);
            }
        }
    }
    return cut;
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
    const QStringList cut = cutDayHeaders(g);
    EXPECT_TRUE(cut.isEmpty()) << region.language << ":\n"
                               << cut.join(QLatin1Char('\n')).toStdString();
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
    pressKey(Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(calendar::gTableMode, 0);
    int row = g.fixedRows();
    while (row < g.rows() && w.TableCells.value(row, 1, 1) <= 0)
        ++row;
    ASSERT_LT(row, g.rows());
    w.grid().setTopRow(row);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(g.colPosPx(1) + 3, g.rowPosPx(row) + 3));
    QTest::mouseClick(w.btnPatWeek, Qt::LeftButton);
    QApplication::processEvents();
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
    const QStringList cut = CutCells(g);
    EXPECT_TRUE(cut.isEmpty()) << region().language << ":\n"
                               << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    appointment.close();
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
