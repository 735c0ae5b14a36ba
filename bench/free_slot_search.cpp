// The appointment window's searches over a busy future: on a database of 2,000,000
// appointments of 20 resources, each booked from 08:00 to 18:00 without a gap every day
// (history of about thirteen years and 200 days ahead) but for a few planted gaps, the next
// free slot for one and for three resources runs through all 180 days of its range without
// finding one, finds the planted gaps (checked), and the matching-day search tests 180 days
// and one day for three resources.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <cmath>
#include <random>

#include "booking/free_slot_search.h"
#include "booking/matching_days.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/fixture_database.h"
#include "support/reference_fixture.h"

namespace {

constexpr int kAppointments = 2000000;
constexpr int kResources = 20;
constexpr int kPerDay = 20;  // 30-minute appointments from 08:00 to 18:00
constexpr int kPersons = 10000;
constexpr int kDaysAhead = 200;
constexpr double kMinute = 1.0 / 1440.0;

const vb::OleDate kToday = vb::toOleDate(QDate(2024, 6, 12));

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_free_slot_search_v2.mdb"));

// The planted gaps: on day 60 ahead resource 5 alone is free from 10:00 to 10:30, on day
// 120 ahead resources 4, 5 and 6 are free from 14:00 to 15:00 (resources 1 to 3 have none).
struct PlantedGap {
    int day;
    int resource;
    int firstSlot;  // half hours from 08:00
    int slotCount;
};
constexpr PlantedGap kGaps[] = {{60, 5, 4, 1}, {120, 4, 12, 2}, {120, 5, 12, 2}, {120, 6, 12, 2}};

bool planted(int dayAhead, int resource, int slot) {
    for (const PlantedGap& gap : kGaps) {
        if (gap.day == dayAhead && gap.resource == resource && slot >= gap.firstSlot &&
            slot < gap.firstSlot + gap.slotCount)
            return true;
    }
    return false;
}

void fillRows(sqlite3* handle) {
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> personPick(2, kPersons + 1);
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::insertPersons(handle,
                         "INSERT INTO Patienten (Nachname, Vorname, Firma, Geschlecht) "
                         "VALUES (?, ?, NULL, ?)",
                         kPersons);
    bench::AppointmentWriter writer(handle);
    const int days = kAppointments / (kResources * kPerDay);
    for (int d = 0; d < days; ++d) {
        const double day = kToday + kDaysAhead - days + d;
        const int dayAhead = kDaysAhead - days + d;
        for (int r = 1; r <= kResources; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            for (int k = 0; k < kPerDay; ++k) {
                if (planted(dayAhead, r, k))
                    continue;
                const double begin = day + 8.0 / 24 + k * 30 * kMinute;
                writer.add(begin, begin + 30 * kMinute, personPick(random), own, 1, nullptr, 0);
            }
        }
    }
    bench::exec(handle, "COMMIT");
}

void installModel() {
    refdata::ReferenceModel model;
    bench::defineResources(model, kResources);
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
    database.open(databaseFile);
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

// The next free slot found in a planted gap: resource 5 (day 60, 10:00), resources 4 to 6
// strict (day 120, 14:00) and tolerant (day 60, 10:00, where resource 5 is free).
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
    database.open(databaseFile);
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
    database.open(databaseFile);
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
    database.open(databaseFile);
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
    return bench::runDatabaseBenchmarks(argc, argv, "bench_free_slot_search", [] {
        bench::ensureDatabase(databaseFile, fillRows, false, "SELECT count(*) FROM Termine",
                              kAppointments - 7);
        core::setTextLanguage(QStringLiteral("EN"));
        installModel();
    });
}
