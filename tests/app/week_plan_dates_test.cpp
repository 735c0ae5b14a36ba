// The weeks of one resource and of one person, filled from the example appointments, in a
// calendar window of 1024x768: every day's calendar week, weekday and date show whole in
// the day's column, in each language with its regional dates.
#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QTest>
#include <QToolButton>
#include <string>

#include "calendar/calendar_state.h"
#include "core/data_storage_test.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
#include "running_program.h"
#include "support/prompt_script.h"

namespace {

// The interface language, the regional settings and how a day and month read there (a
// pattern of QDate::toString).
struct Region {
    const char* language;
    QLocale locale;
    const char* dayMonth;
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
    void clickWeekPlanTab() {
        QTabBar* tabs = calendarWindow().TabStrip1;
        for (int t = 0; t < tabs->count(); ++t) {
            const int page = tabs->tabData(t).toInt();
            if (refdata::gPages.value(page).PageType == 8) {
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(t).center());
                return;
            }
        }
        FAIL() << "no page of the week of one resource";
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

// The day columns of the view shown: one for each of the 29 days from Wednesday
// 12/16/2026, each dated as the region writes a day and month, every header whole.
void expectDaysWhole(const ui::GridModel& g, const Region& region) {
    QDate day(2026, 12, 16);
    int shown = 0;
    for (int c = g.fixedCols(); c < g.cols(); ++c, day = day.addDays(1)) {
        ASSERT_GT(g.colWidthPx(c), 0) << "every weekday is worked";
        ++shown;
        const QString date = ui::gridDisplayText(g.textMatrix(2, c)).remove(u'\n');
        EXPECT_EQ(date, day.toString(QString::fromLatin1(region.dayMonth))) << "column " << c;
    }
    EXPECT_EQ(shown, 29);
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

INSTANTIATE_TEST_SUITE_P(
    Languages, WeekPlanDates,
    ::testing::Values(Region{"EN", QLocale(QLocale::English, QLocale::UnitedStates), "MM/dd"},
                      Region{"DE", QLocale(QLocale::German, QLocale::Germany), "dd.MM"},
                      Region{"SP", QLocale(QLocale::Spanish, QLocale::Spain), "dd/MM"}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
