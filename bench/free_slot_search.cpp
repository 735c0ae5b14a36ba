// The appointment window's searches over a busy future: on a database of 1,000,000
// appointments of 20 resources, each booked from 08:00 to 18:00 without a gap every day
// (history of about seven years and 200 days ahead), the next free slot for one and for
// three resources runs through all 180 days of its range without finding one, and the
// matching-day search tests 180 days for three resources.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>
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

constexpr int kAppointments = 1000000;
constexpr int kResources = 20;
constexpr int kPerDay = 20;  // 30-minute appointments from 08:00 to 18:00
constexpr int kPersons = 10000;
constexpr int kDaysAhead = 200;
constexpr double kMinute = 1.0 / 1440.0;

const vb::OleDate kToday = vb::toOleDate(QDate(2024, 6, 12));

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_free_slot_search_v1.mdb"));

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
        for (int r = 1; r <= kResources; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            for (int k = 0; k < kPerDay; ++k) {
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

// The next free slot from today 08:00, 30 minutes long, on the first `resources`
// resources.
void BM_NextFreeSlot(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile);
    booking::FreeSlotRequest request;
    request.firstStart = kToday + 8.0 / 24;
    request.lengthMinutes = 30;
    request.stepMinutes = 15;
    request.dayStartMinute = 8 * 60;
    request.dayEndMinute = 18 * 60;
    request.searchDays = 180;
    request.weekdayWorked = everyDay();
    for (int r = 1; r <= state.range(0); ++r) {
        request.ticked.insert(r);
    }
    for (auto _ : state) {
        const booking::FreeSlotResult result =
            booking::FindNextFreeSlot(database, request, [] { return true; });
        if (result.outcome != booking::FreeSlotOutcome::NotInRange) {
            state.SkipWithError("a free slot was found in a fully booked range");
        }
    }
}

BENCHMARK(BM_NextFreeSlot)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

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

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_free_slot_search", [] {
        bench::ensureDatabase(databaseFile, fillRows, false, "SELECT count(*) FROM Termine",
                              kAppointments);
        core::setTextLanguage(QStringLiteral("EN"));
        installModel();
    });
}
