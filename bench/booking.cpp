// Booking on a database of 200,000 appointments of 40 resources, 20,000 of them with a due
// alarm: the save of one appointment (the collision re-check, the stamp and the insert in
// one write transaction) through the booking procedures against plain sqlite3 running the
// same statements; a repeat run over 365 days; and the alarm check, which reads the one
// latest due alarm.
//
// The fixture database is generated once into the temporary folder; every run works on a
// copy of it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>

#include "booking/alarm_check.h"
#include "booking/booking_run.h"
#include "booking/save_termin.h"
#include "core/termine_overlap.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "support/booking_fixture.h"
#include "support/fixture_database.h"
#include "support/working_copy.h"

namespace {

constexpr int kResources = bench::kBookingResources;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kTolerance = 0.00002;

const vb::OleDate kToday = bench::bookingToday();

const bench::WorkingCopy workingCopy(bench::bookingFixtureFile(),
                                     QStringLiteral("vesk_bench_booking_work.mdb"));

void ensureDatabase() {
    bench::ensureBookingFixture();
    workingCopy.refresh();
}

// Each save books a quarter hour of its own, one after another through the evenings of
// the coming days, so that no save finds another in its way.
vb::OleDate slotOf(int n) {
    return kToday + 1 + n / 16 + 20.0 / 24 + (n % 16) * 15 * kMinute;
}

void BM_SaveTermin_Booking(benchmark::State& state) {
    db::Database database;
    database.open(workingCopy.path());
    const booking::TerminStatementParts parts = bench::resourceParts(7);
    static int n =
        0;  // goes on across the runs of the benchmark: each save its own slot and second
    for (auto _ : state) {
        booking::SaveRequest request;
        request.parts = parts;
        request.begin = slotOf(n);
        request.end = request.begin + 15 * kMinute;
        request.typeSelected = true;
        request.now = kToday + n++ * vb::kOleOneSecond;  // one save per second, as at a desk
        const booking::BookingResult result = booking::SaveTermin(database, request);
        if (!result.done())
            state.SkipWithError(result.reason.toUtf8().constData());
    }
}

// The same statements through plain sqlite3, prepared once.
void BM_SaveTermin_Sqlite(benchmark::State& state) {
    // Without SQLite's lock around every call, as the program opens its connections.
    sqlite3* handle =
        bench::openPlain(workingCopy.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    bench::exec(handle, "PRAGMA journal_mode=DELETE");
    bench::exec(handle, "PRAGMA synchronous=FULL");
    sqlite3_stmt* collisions = nullptr;
    sqlite3_stmt* stamp = nullptr;
    sqlite3_stmt* insert = nullptr;
    bench::check(
        handle,
        sqlite3_prepare_v2(
            handle,
            "SELECT Kennummer, Resources, Status_Id, Patient_Id, Datum_Beginn FROM Termine "
            "WHERE Datum_Beginn < ?1 AND Datum_Ende > ?2 AND Kennummer <> -1 AND "
            "Status_Id <> 20 AND Termine.Kennummer IN (SELECT Kennummer FROM Termine "
            "WHERE (Datum_Beginn > ?3 AND Datum_Beginn < ?4 AND Datum_Ende > ?5) OR "
            "(Datum_Ende - Datum_Beginn > 1 AND Datum_Ende > ?5)) ORDER BY Datum_Beginn",
            -1, &collisions, nullptr),
        "prepare collisions");
    bench::check(handle,
                 sqlite3_prepare_v2(handle,
                                    "SELECT Kennummer FROM Termine WHERE Datum_Bearbeitung > ?1 "
                                    "AND Datum_Bearbeitung < ?2 LIMIT 1",
                                    -1, &stamp, nullptr),
                 "prepare stamp");
    bench::check(
        handle,
        sqlite3_prepare_v2(handle,
                           "INSERT INTO Termine (Patient_Id, Status_Id, Datum_Bearbeitung, "
                           "Farb_Id, Basic, Resources, Info, AlarmDate, AlarmSoundFile, "
                           "Datum_Beginn, Datum_Ende) VALUES (0, 0, ?1, 0, 0, 'D7;', '', "
                           "NULL, NULL, ?2, ?3)",
                           -1, &insert, nullptr),
        "prepare insert");
    static int n = 100000;  // apart from the slots of the other benchmark
    for (auto _ : state) {
        const double begin = slotOf(n++);
        const double end = begin + 15 * kMinute;
        bench::exec(handle, "BEGIN IMMEDIATE");
        sqlite3_bind_double(collisions, 1, end - kTolerance);
        sqlite3_bind_double(collisions, 2, begin + kTolerance);
        sqlite3_bind_double(collisions, 3, begin - core::kLongAppointmentDays - kMinute);
        sqlite3_bind_double(collisions, 4, end + kMinute);
        sqlite3_bind_double(collisions, 5, begin - kMinute);
        while (sqlite3_step(collisions) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(collisions, 1));
        sqlite3_reset(collisions);
        const double now = kToday + n * vb::kOleOneSecond;
        sqlite3_bind_double(stamp, 1, now - 0.5 / 86400);
        sqlite3_bind_double(stamp, 2, now + 0.5 / 86400);
        while (sqlite3_step(stamp) == SQLITE_ROW) {
        }
        sqlite3_reset(stamp);
        sqlite3_bind_double(insert, 1, now);
        sqlite3_bind_double(insert, 2, begin);
        sqlite3_bind_double(insert, 3, end);
        bench::check(handle, sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
        bench::exec(handle, "COMMIT");
    }
    sqlite3_finalize(collisions);
    sqlite3_finalize(stamp);
    sqlite3_finalize(insert);
    sqlite3_close(handle);
}

void BM_RepeatRun365(benchmark::State& state) {
    db::Database database;
    database.open(workingCopy.path());
    booking::RepeatRule rule;
    rule.followingDays = 364;
    rule.weekdayWorked.fill(true);
    static int n = 0;  // goes on across the runs of the benchmark: each run its own time
    for (auto _ : state) {
        booking::RunRequest request;
        request.parts = bench::resourceParts(1 + n % kResources);
        const vb::OleDate begin = kToday + 19.0 / 24 + (n++ / kResources) * 15 * kMinute;
        request.steps = booking::PlanRepeatRun(begin, begin + 15 * kMinute, rule).steps;
        request.now = kToday + n * vb::kOleOneSecond;
        const booking::BookingResult result = booking::BookRun(database, request);
        if (result.rowsWritten != 365)
            state.SkipWithError(result.reason.toUtf8().constData());
    }
}

void BM_AlarmCheck_20000Due(benchmark::State& state) {
    db::Database database;
    database.open(workingCopy.path());
    qint32 found = 0;
    for (auto _ : state) {
        const std::optional<booking::DueAlarm> alarm = booking::FindDueAlarm(database, kToday, 1);
        found = alarm ? alarm->terminId : 0;
        benchmark::DoNotOptimize(found);
    }
    if (found == 0)
        state.SkipWithError("no due alarm found");
}

BENCHMARK(BM_SaveTermin_Booking)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveTermin_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepeatRun365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlarmCheck_20000Due)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_booking", ensureDatabase);
}
