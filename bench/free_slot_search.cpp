// The appointment window's searches over a busy future, on the practice's database of
// 2,000,000 appointments (practice_fixture.h: 20 resources booked back to back from 07:00
// to after 19:00 every day up to 200 days ahead, but for a few planted free slots; rows in
// the order of booking): the next free slot for one and for three resources runs through
// all 180 days of its range without finding one, also as the first search of a process
// that has just opened the file (the file in the system's cache, and with its pages dropped
// before each start); it finds the planted gaps (checked); and the
// matching-day search tests 180 days and one day for three resources.
//
// Wall time stands next to CPU time in every line; the first search gives the median and
// the 90th percentile of its wall time and the median CPU time of the whole process.

#include <benchmark/benchmark.h>

#include <QString>
#include <cmath>
#include <stdexcept>

#include "booking/free_slot_search.h"
#include "booking/matching_days.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/first_use.h"
#include "support/fixture_database.h"
#include "support/practice_fixture.h"
#include "support/reference_fixture.h"

namespace {

constexpr double kMinute = 1.0 / 1440.0;

const vb::OleDate kToday = bench::practiceShownDay();

const QString& databaseFile() {
    static const QString path = bench::practiceFixture(bench::kPracticeLarge);
    return path;
}

void installModel() {
    refdata::ReferenceModel model;
    bench::defineResources(model, bench::kPracticeResources);
    model.gDayNoteStatusId = refdata::kDayNoteStatusId;
    refdata::gReferenceModel = model;
}

std::array<bool, 8> everyDay() {
    std::array<bool, 8> worked{};
    worked.fill(true);
    return worked;
}

// The request of the window's search from today 08:00 for 30 minutes on `resources`.
booking::FreeSlotRequest slotRequest(const QSet<int>& resources, bool anyFree) {
    booking::FreeSlotRequest request;
    request.firstStart = kToday + 8.0 / 24;
    request.lengthMinutes = 30;
    request.stepMinutes = 15;
    request.dayStartMinute = 8 * 60;
    request.dayEndMinute = 18 * 60;
    request.searchDays = 180;
    request.weekdayWorked = everyDay();
    request.ticked = resources;
    request.anyFree = anyFree;
    return request;
}

// The next free slot where none is: resources 1 to `range(0)`, all 180 days read.
void BM_NextFreeSlot(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile());
    QSet<int> resources;
    for (int r = 1; r <= state.range(0); ++r) {
        resources.insert(r);
    }
    const booking::FreeSlotRequest request = slotRequest(resources, false);
    for (auto _ : state) {
        const booking::FreeSlotResult result =
            booking::FindNextFreeSlot(database, request, [] { return true; });
        if (result.outcome != booking::FreeSlotOutcome::NotInRange) {
            state.SkipWithError("a free slot was found in a fully booked range");
        }
    }
}

BENCHMARK(BM_NextFreeSlot)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The search of BM_NextFreeSlot for resource 1 as the first one of a process that has just
// opened the file.
void firstSearch(bench::Stopwatch& watch) {
    core::setTextLanguage(QStringLiteral("EN"));
    installModel();
    db::Database database;
    database.open(databaseFile());
    const booking::FreeSlotRequest request = slotRequest({1}, false);
    watch.start();
    const booking::FreeSlotResult result =
        booking::FindNextFreeSlot(database, request, [] { return true; });
    watch.stop();
    if (result.outcome != booking::FreeSlotOutcome::NotInRange)
        throw std::runtime_error("a free slot was found in a fully booked range");
}

void BM_NextFreeSlotFirstUse(benchmark::State& state, bench::FileCache cache) {
    bench::timeFirstUse(state, QStringLiteral("free-slot"), databaseFile(), cache, 100);
}
BENCHMARK_CAPTURE(BM_NextFreeSlotFirstUse, warm, bench::FileCache::Warm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_NextFreeSlotFirstUse, cold, bench::FileCache::Cold)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// The next free slot found in a planted gap (bench::kPracticeGaps): resource 5 (day 60,
// 10:00), resources 4 to 6 strict (day 120, 14:00) and tolerant (day 60, 10:00, where
// resource 5 is free).
void BM_NextFreeSlotPlanted(benchmark::State& state) {
    struct Case {
        QSet<int> resources;
        bool anyFree;
        int day;
        int minute;
        const char* label;
    };
    static const Case cases[] = {{{5}, false, 60, 10 * 60, "resource 5"},
                                 {{4, 5, 6}, false, 120, 14 * 60, "resources 4-6 strict"},
                                 {{4, 5, 6}, true, 60, 10 * 60, "resources 4-6 tolerant"}};
    const Case& c = cases[state.range(0)];
    db::Database database;
    database.open(databaseFile());
    const booking::FreeSlotRequest request = slotRequest(c.resources, c.anyFree);
    const vb::OleDate expected = kToday + c.day + c.minute / 1440.0;
    for (auto _ : state) {
        const booking::FreeSlotResult result =
            booking::FindNextFreeSlot(database, request, [] { return true; });
        if (result.outcome != booking::FreeSlotOutcome::Found ||
            std::abs(result.start - expected) > 0.5 * kMinute) {
            state.SkipWithError("the planted gap was not found");
        }
    }
    state.SetLabel(c.label);
}

BENCHMARK(BM_NextFreeSlotPlanted)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The matching days of resources 1 to 3 over 180 days from today.
void BM_MatchingDays(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile());
    booking::MatchingDaysRequest request;
    request.start = kToday;
    request.searchDays = 180;
    request.weekdayWorked = everyDay();
    request.dayStart = 8.0 / 24;
    request.dayEnd = 17.5 / 24;
    request.slotMinutes = 30;
    request.resourceIds = {1, 2, 3};
    for (auto _ : state) {
        const QList<vb::OleDate> days = booking::FindMatchingDays(database, request);
        if (!days.isEmpty()) {
            state.SkipWithError("a matching day was found in a fully booked range");
        }
    }
}

BENCHMARK(BM_MatchingDays)->Unit(benchmark::kMillisecond);

// The test of one day, as the matching-days list makes it for a time range taken from the
// calendar: resources 1 to 3 on the day of the planted gaps 60 days ahead (not free for all
// three).
void BM_MatchingDayOne(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile());
    booking::MatchingDaysRequest request;
    request.candidates = {kToday + 60};
    request.weekdayWorked = everyDay();
    request.dayStart = 8.0 / 24;
    request.dayEnd = 17.5 / 24;
    request.slotMinutes = 30;
    request.resourceIds = {1, 2, 3};
    for (auto _ : state) {
        if (!booking::FindMatchingDays(database, request).isEmpty()) {
            state.SkipWithError("a fully booked day was found free");
        }
    }
}

BENCHMARK(BM_MatchingDayOne)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_free_slot_search",
                                        [] {
                                            databaseFile();
                                            core::setTextLanguage(QStringLiteral("EN"));
                                            installModel();
                                        },
                                        {{QStringLiteral("free-slot"), firstSearch}});
}
