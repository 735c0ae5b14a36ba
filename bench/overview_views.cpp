// The overview views and the pattern copy on the practice's database of 2,000,000
// appointments (practice_fixture.h: 20 resources, about 440 appointments a day, a fifth of
// them controls, rows in the order of booking). Measured:
//   - the year plan by weeks of the year before the shown day over all resources (about
//     160,000 appointments, some 440 in a day's cell; with the persons' names kept from an
//     earlier fill and read anew) and over one resource, and one painting of it; and its
//     first use in a fresh process that has just opened the file, from the click on its
//     tab in the shown window to the painted plan;
//   - the rough list and the rough overview of 28 days x 20 resources;
//   - the condition list of the controls (about 400,000 match; 150 are shown), repeated and
//     first in a fresh process;
//   - the free-slot table of 90 days x 5 marked resources;
//   - the copy of a pattern week of 500 appointments (put after all bookings on a working
//     copy of the database) onto 52 weeks, erasing each target first.
//
// Wall time stands next to CPU time in every line; the first uses give the median and the
// 90th percentile of their wall time and the median CPU time of the whole process, each
// with the file in the system's cache (warm) and with its pages dropped from the cache
// before each process starts (cold).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QImage>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTest>
#include <stdexcept>

#include "booking/pattern_copy.h"
#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "calendar/overview_views.h"
#include "calendar/time_slot_views.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/sql_condition.h"
#include "platform/db/database.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"
#include "platform/vb/format.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/calendar_fixture.h"
#include "support/first_use.h"
#include "support/fixture_database.h"
#include "support/paint_watch.h"
#include "support/practice_fixture.h"
#include "support/widget_benchmarks.h"
#include "support/working_copy.h"
#include "views/overview/appointment_list.h"
#include "views/overview/free_slot_table.h"
#include "views/overview/overview_view_set.h"
#include "views/overview/rough_list.h"
#include "views/overview/rough_overview.h"
#include "views/overview/year_plans.h"
#include "views/timeslot/person_cell_cache.h"
#include "views/timeslot/time_slot_view_set.h"

namespace {

constexpr int kPatternRows = 500;
constexpr double kMinute = 1.0 / 1440.0;
// The pages of the window; page i is shown by tab i.
constexpr int kYearPage = 0;
constexpr int kRoughPage = 1;
constexpr int kCoarsePage = 2;
constexpr int kDayPage = 3;

// The shown day; the year plan shows the year before it.
const vb::OleDate kShownDay = bench::practiceShownDay();
// The Monday of the pattern week, after all bookings.
const vb::OleDate kPatternWeek = vb::toOleDate(QDate(2030, 1, 7));

const QString& databaseFile() {
    static const QString path = bench::practiceFixture(bench::kPracticeLarge);
    return path;
}

// The pattern week of the pattern copy: 500 half-hour appointments on resources 1 to 4.
void addPatternWeek(const QString& path) {
    sqlite3* handle = bench::openPlain(path, SQLITE_OPEN_READWRITE);
    bench::exec(handle, "BEGIN IMMEDIATE");
    {
        bench::AppointmentWriter writer(handle);
        for (int i = 0; i < kPatternRows; ++i) {
            const double begin = kPatternWeek + (i % 5) + 7.0 / 24 + (i / 5 % 26) * 30 * kMinute;
            writer.add(begin, begin + 30 * kMinute, 0, "D" + QByteArray::number(1 + i / 130) + ";",
                       1, nullptr, 0);
        }
    }
    bench::exec(handle, "COMMIT");
    sqlite3_close(handle);
}

// The page `name` at tab position `position` (from 1), shown on this workstation.
refdata::PageRec page(const QString& name, int position, int type, const QString& resources,
                      int days) {
    refdata::PageRec p;
    p.Name = name;
    p.TabPos = static_cast<qint16>(position);
    p.Visible = refdata::kTrue;
    p.Resources = resources;
    p.PageType = static_cast<quint8>(type);
    p.TableTimeDiff = 15;
    p.ZeitBeginn = 7.0 / 24;
    p.ZeitEnde = 20.0 / 24;
    p.DisplayDays = static_cast<qint16>(days);
    return p;
}

void installModel() {
    const QString pageList = bench::installPracticeModel();
    refdata::ReferenceModel& model = refdata::gReferenceModel;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        model.gWeekdays[weekday].Enabled = refdata::kTrue;
    }
    model.gPages = {page(QStringLiteral("Year"), kYearPage + 1, 15, QString(), 0),
                    page(QStringLiteral("Rough"), kRoughPage + 1, 7, pageList, 28),
                    page(QStringLiteral("Coarse"), kCoarsePage + 1, 10, pageList, 27),
                    page(QStringLiteral("Day"), kDayPage + 1, 0, pageList, 0)};
    model.gSlotMinutes = 15;
    model.gDayStart = 7.0 / 24;
    model.gDayEnd = 20.0 / 24;
    for (int r = 1; r <= 5; ++r) {
        model.gResources[r].Marked = refdata::kTrue;
    }
}

calendar::FrmTerminliste& window() {
    static calendar::FrmTerminliste* w = [] {
        bench::setViewPreferences();
        core::gDayMonthFormat = QStringLiteral("dd.mm");
        installModel();
        return bench::newCalendarWindow({QStringLiteral("Year"), QStringLiteral("Rough"),
                                         QStringLiteral("Coarse"), QStringLiteral("Day")},
                                        kShownDay);
    }();
    return *w;
}

calendar::FrmTerminliste& ready() {
    bench::useProgramDatabase(databaseFile());
    return window();
}

// Arguments: the selected resource (-1 for all), and 1 to forget the persons' names kept
// before each fill, as after a change to any person (else they are kept from the first).
void BM_YearPlanWeeks(benchmark::State& state) {
    calendar::FrmTerminliste& w = ready();
    w.CurrentPageId = kYearPage;
    bench::showDate(w, kShownDay - 365);
    overview::InitYearTableWeeks(w);
    const bool namesRead = state.range(1) != 0;
    for (auto _ : state) {
        if (namesRead) {
            timeslot::gPersonCellCache.clear();
        }
        w.SelectedResource = static_cast<qint16>(state.range(0));
        overview::Fill_YearTableWeeks(w);
    }
    bench::showDate(w, kShownDay);
    const bool all = state.range(0) < 0;
    state.SetLabel(std::string(all ? "all resources" : "one resource") +
                   (namesRead ? ", persons' names read" : ""));
    state.counters["firstCellLines"] = w.grid().textMatrix(1, 1).count(QLatin1Char('\n'));
}
// The plan reads and builds on two threads: the CPU time is the whole process's.
BENCHMARK(BM_YearPlanWeeks)
    ->Args({-1, 0})
    ->Args({-1, 1})
    ->Args({1, 0})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The window with the year plan by weeks over all resources laid out for the year before
// the shown day.
calendar::FrmTerminliste& yearPlanLaidOut() {
    calendar::FrmTerminliste& w = ready();
    w.CurrentPageId = kYearPage;
    bench::showDate(w, kShownDay - 365);
    overview::InitYearTableWeeks(w);
    w.SelectedResource = -1;
    return w;
}

// One painting of the year plan over all resources as the window shows it.
void BM_YearPlanPaint(benchmark::State& state) {
    calendar::FrmTerminliste& w = yearPlanLaidOut();
    overview::Fill_YearTableWeeks(w);
    QWidget* viewport = w.MSFlexGrid1->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        viewport->render(&image);
    }
    bench::showDate(w, kShownDay);
    state.counters["firstCellLines"] = w.grid().textMatrix(1, 1).count(QLatin1Char('\n'));
}
BENCHMARK(BM_YearPlanPaint)->Unit(benchmark::kMillisecond);

// Clicks the tab of `page` (tab i shows page i) with the mouse.
void clickPageTab(calendar::FrmTerminliste& w, int page) {
    QTest::mouseClick(w.TabStrip1, Qt::LeftButton, Qt::NoModifier,
                      w.TabStrip1->tabRect(page).center());
}

// The year plan's first use in a process that has just opened the file, as a user meets
// it: the program's calendar window, loaded as the program loads it (maximised on a
// workstation's screen, its tabs built from the pages), shows the day plan of the year's
// first day (clicked, filled and painted); then the clock runs from the click on the year
// plan's tab until the window has painted the plan: the view's layout, its fill over all
// resources and the paint.
void firstYearPlan(bench::Stopwatch& watch) {
    bench::useProgramDatabase(databaseFile());
    bench::setViewPreferences();
    core::gDayMonthFormat = QStringLiteral("dd.mm");
    installModel();
    static timeslot::TimeSlotViewSet timeSlotViews;
    static overview::OverviewViewSet overviewViews;
    calendar::setTimeSlotViews(&timeSlotViews);
    calendar::setOverviewViews(&overviewViews);
    calendar::FrmTerminliste& w = calendar::frmTerminliste();
    // Its refresh tick would fill the view once more in the middle of a measurement.
    w.Timer3->stop();
    bench::showDate(w, kShownDay - 365);
    bench::PaintWatch painted(w.MSFlexGrid1->viewport());
    clickPageTab(w, kDayPage);
    painted.wait();
    if (calendar::gTableMode != 0)
        throw std::runtime_error("the click on the day plan's tab did not show the day plan");

    watch.start();
    clickPageTab(w, kYearPage);
    painted.wait();
    watch.stop();
    if (calendar::gTableMode != 15 || w.TabStrip1->currentIndex() != kYearPage)
        throw std::runtime_error("the click on the year plan's tab did not show the year plan");
    if (w.grid().textMatrix(1, 1).count(QLatin1Char('\n')) < 100)
        throw std::runtime_error("the year plan's first cell holds too few appointments");
}

void BM_YearPlanFirstUse(benchmark::State& state, bench::FileCache cache) {
    bench::timeFirstUse(state, QStringLiteral("year-plan"), databaseFile(), cache, 150);
}
BENCHMARK_CAPTURE(BM_YearPlanFirstUse, warm, bench::FileCache::Warm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_YearPlanFirstUse, cold, bench::FileCache::Cold)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_RoughList28Days(benchmark::State& state) {
    calendar::FrmTerminliste& w = ready();
    w.CurrentPageId = kRoughPage;
    bench::showDate(w, kShownDay - 28);
    overview::InitGrobListeTable(w);
    for (auto _ : state) {
        overview::Fill_GrobListeTable(w);
    }
    bench::showDate(w, kShownDay);
    state.counters["printLines"] = w.PrintLines.size() - 1;
}
BENCHMARK(BM_RoughList28Days)->Unit(benchmark::kMillisecond);

void BM_RoughOverview28Days(benchmark::State& state) {
    calendar::FrmTerminliste& w = ready();
    w.CurrentPageId = kCoarsePage;
    bench::showDate(w, kShownDay - 28);
    overview::InitCoarseTable(w);
    for (auto _ : state) {
        overview::Fill_CoarseTable(w);
    }
    bench::showDate(w, kShownDay);
    state.counters["printLines"] = w.PrintLines.size() - 1;
}
BENCHMARK(BM_RoughOverview28Days)->Unit(benchmark::kMillisecond);

void BM_ConditionList(benchmark::State& state) {
    calendar::FrmTerminliste& w = ready();
    overview::InitPatientenTermineTable(w);
    w.ListWhereClause = {QStringLiteral("Termine.Info = ?"), {QStringLiteral("Kontrolle")}};
    w.PrintTitle = QStringLiteral("Controls");
    for (auto _ : state) {
        overview::Fill_SQLTable(w);
    }
    state.counters["rows"] = w.grid().rows() - 1;
    state.counters["targetMs"] = 50;
}
BENCHMARK(BM_ConditionList)->Unit(benchmark::kMillisecond);

// The condition list's first fill in a process that has just opened the file.
void firstConditionList(bench::Stopwatch& watch) {
    calendar::FrmTerminliste& w = ready();
    overview::InitPatientenTermineTable(w);
    w.ListWhereClause = {QStringLiteral("Termine.Info = ?"), {QStringLiteral("Kontrolle")}};
    w.PrintTitle = QStringLiteral("Controls");
    watch.start();
    overview::Fill_SQLTable(w);
    watch.stop();
    if (w.grid().rows() < 100)
        throw std::runtime_error("the condition list shows too few rows");
}

void BM_ConditionListFirstUse(benchmark::State& state, bench::FileCache cache) {
    bench::timeFirstUse(state, QStringLiteral("condition-list"), databaseFile(), cache);
}
BENCHMARK_CAPTURE(BM_ConditionListFirstUse, warm, bench::FileCache::Warm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ConditionListFirstUse, cold, bench::FileCache::Cold)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_FreeSlotTable90Days(benchmark::State& state) {
    calendar::FrmTerminliste& w = ready();
    const QString start =
        vb::Format(vb::Variant::fromDate(kShownDay - 100), QStringLiteral("dd.mm.yyyy"));
    for (auto _ : state) {
        overview::Fill_GapTable(w, start);
    }
    state.counters["rows"] = w.grid().rows() - 1;
}
BENCHMARK(BM_FreeSlotTable90Days)->Unit(benchmark::kMillisecond);

void BM_PatternCopy52Weeks(benchmark::State& state) {
    ready();
    booking::PatternCopyRequest request;
    request.patternDate = kPatternWeek;
    request.targetDate = kPatternWeek + 7;
    request.count = 51;
    request.eraseBasicOnly = false;
    request.keepWithPersons = false;
    request.now = kPatternWeek;
    booking::CopyRefusal refusal = booking::CopyRefusal::None;
    const booking::PatternCopyPlan plan = booking::PlanPatternCopy(request, refusal);
    // Each run erases the targets first, so the runs on one copy are alike.
    const bench::WorkingCopy workingCopy(databaseFile(),
                                         QStringLiteral("vesk_bench_overview_views_work.mdb"));
    workingCopy.refresh();
    addPatternWeek(workingCopy.path());
    db::Database copy;
    copy.open(workingCopy.path());
    int copied = 0;
    for (auto _ : state) {
        copied = booking::RunPatternCopy(copy, request, plan).rowsCopied;
    }
    state.counters["copies"] = copied;
}
BENCHMARK(BM_PatternCopy52Weeks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The year plan's first use opens the program's window maximised on a workstation's
    // screen.
    return bench::runWidgetBenchmarks(argc, argv,
                                      {{QStringLiteral("year-plan"), firstYearPlan},
                                       {QStringLiteral("condition-list"), firstConditionList}},
                                      QSize(1920, 1080));
}
