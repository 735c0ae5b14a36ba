// Booking on a database of 200,000 appointments of 40 resources, 20,000 of them with a due
// alarm: the save of one appointment (the collision re-check, the stamp and the insert in
// one write transaction) through the booking procedures against plain sqlite3 running the
// same statements with the program's page cache, the two in turn (wall and CPU time of
// each); a repeat run over 365 days; and the alarm check, which reads the one latest due
// alarm.
//
// The fixture database is generated once into the temporary folder; every run works on a
// copy of it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <stdexcept>
#include <string>

#include "booking/alarm_check.h"
#include "booking/booking_run.h"
#include "booking/save_termin.h"
#include "core/termine_overlap.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "support/booking_fixture.h"
#include "support/first_use.h"
#include "support/fixture_database.h"
#include "support/working_copy.h"

namespace {

constexpr int kResources = bench::kBookingResources;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kTolerance = 0.00002;

const vb::OleDate kToday = bench::bookingToday();

const bench::WorkingCopy workingCopy(bench::bookingFixtureFile(),
                                     QStringLiteral("vesk_bench_booking_work.mdb"));
// The plain side's saves go to a copy of their own: on one file each side's commit would
// make the other drop its cached pages before every save.
const bench::WorkingCopy plainCopy(bench::bookingFixtureFile(),
                                   QStringLiteral("vesk_bench_booking_plain.mdb"));

void ensureDatabase() {
    bench::ensureBookingFixture();
    workingCopy.refresh();
    plainCopy.refresh();
}

// Each save books a quarter hour of its own, one after another through the evenings of
// the coming days, so that no save finds another in its way.
vb::OleDate slotOf(int n) {
    return kToday + 1 + n / 16 + 20.0 / 24 + (n % 16) * 15 * kMinute;
}

// One save through the booking procedure: the collision re-check, the stamp and the insert
// in one write transaction.
void saveThroughBooking(db::Database& database, const booking::TerminStatementParts& parts, int n) {
    booking::SaveRequest request;
    request.parts = parts;
    request.begin = slotOf(n);
    request.end = request.begin + 15 * kMinute;
    request.typeSelected = true;
    request.now = kToday + n * vb::kOleOneSecond;  // one save per second, as at a desk
    const booking::BookingResult result = booking::SaveTermin(database, request);
    if (!result.done())
        throw std::runtime_error(result.reason.toStdString());
}

// The same statements through plain sqlite3, prepared once.
class PlainSave {
  public:
    // `cacheSize` is the cache_size of the program's connection, so that both sides keep
    // as many pages in memory.
    PlainSave(const QString& path, qint64 cacheSize) {
        // Without SQLite's lock around every call, as the program opens its connections.
        handle_ = bench::openPlain(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        bench::exec(handle_, "PRAGMA journal_mode=DELETE");
        bench::exec(handle_, "PRAGMA synchronous=FULL");
        bench::exec(handle_, ("PRAGMA cache_size=" + std::to_string(cacheSize)).c_str());
        prepare(&collisions_,
                "SELECT Kennummer, Resources, Status_Id, Patient_Id, Datum_Beginn FROM Termine "
                "WHERE Datum_Beginn < ?1 AND Datum_Ende > ?2 AND Kennummer <> -1 AND "
                "Status_Id <> 20 AND Termine.Kennummer IN (SELECT Kennummer FROM Termine "
                "WHERE (Datum_Beginn > ?3 AND Datum_Beginn < ?4 AND Datum_Ende > ?5) OR "
                "(Datum_Ende - Datum_Beginn > 1 AND Datum_Ende > ?5)) ORDER BY Datum_Beginn");
        prepare(&stamp_,
                "SELECT Kennummer FROM Termine WHERE Datum_Bearbeitung > ?1 "
                "AND Datum_Bearbeitung < ?2 LIMIT 1");
        prepare(&insert_,
                "INSERT INTO Termine (Patient_Id, Status_Id, Datum_Bearbeitung, "
                "Farb_Id, Basic, Resources, Info, AlarmDate, AlarmSoundFile, "
                "Datum_Beginn, Datum_Ende) VALUES (0, 0, ?1, 0, 0, 'D7;', '', "
                "NULL, NULL, ?2, ?3)");
    }
    ~PlainSave() {
        sqlite3_finalize(collisions_);
        sqlite3_finalize(stamp_);
        sqlite3_finalize(insert_);
        sqlite3_close(handle_);
    }
    PlainSave(const PlainSave&) = delete;
    PlainSave& operator=(const PlainSave&) = delete;

    void save(int n) {
        const double begin = slotOf(n);
        const double end = begin + 15 * kMinute;
        bench::exec(handle_, "BEGIN IMMEDIATE");
        sqlite3_bind_double(collisions_, 1, end - kTolerance);
        sqlite3_bind_double(collisions_, 2, begin + kTolerance);
        sqlite3_bind_double(collisions_, 3, begin - core::kLongAppointmentDays - kMinute);
        sqlite3_bind_double(collisions_, 4, end + kMinute);
        sqlite3_bind_double(collisions_, 5, begin - kMinute);
        while (sqlite3_step(collisions_) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(collisions_, 1));
        sqlite3_reset(collisions_);
        const double now = kToday + n * vb::kOleOneSecond;
        sqlite3_bind_double(stamp_, 1, now - 0.5 / 86400);
        sqlite3_bind_double(stamp_, 2, now + 0.5 / 86400);
        while (sqlite3_step(stamp_) == SQLITE_ROW) {
        }
        sqlite3_reset(stamp_);
        sqlite3_bind_double(insert_, 1, now);
        sqlite3_bind_double(insert_, 2, begin);
        sqlite3_bind_double(insert_, 3, end);
        bench::check(handle_, sqlite3_step(insert_), "insert");
        sqlite3_reset(insert_);
        bench::exec(handle_, "COMMIT");
    }

  private:
    void prepare(sqlite3_stmt** statement, const char* sql) {
        bench::check(handle_, sqlite3_prepare_v2(handle_, sql, -1, statement, nullptr), sql);
    }

    sqlite3* handle_ = nullptr;
    sqlite3_stmt* collisions_ = nullptr;
    sqlite3_stmt* stamp_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

// The save through the booking procedures and through plain sqlite3 in turn, each save on a
// slot of its own (which one saves first alternates), so that what disturbs the machine
// meanwhile falls on both alike: wall and CPU time of each side and their ratios.
void BM_SaveTerminBookingToSqlite(benchmark::State& state) {
    db::Database database;
    database.open(workingCopy.path());
    PlainSave plain(plainCopy.path(),
                    db::connectionOf(database).scalar(QStringLiteral("PRAGMA cache_size")).integer);
    const booking::TerminStatementParts parts = bench::resourceParts(7);
    // Goes on across the runs of the benchmark: each save its own slot and second.
    static int n = 0;
    bench::Stopwatch watch;
    double bookingWall = 0;
    double bookingCpu = 0;
    double plainWall = 0;
    double plainCpu = 0;
    const auto timed = [&watch](double& wall, double& cpu, auto&& save) {
        watch.start();
        save();
        watch.stop();
        wall += watch.wallMs();
        cpu += watch.cpuMs();
    };
    int saves = 0;
    try {
        for (auto _ : state) {
            const int bookingSlot = n++;
            const int plainSlot = n++;
            const auto throughBooking = [&] { saveThroughBooking(database, parts, bookingSlot); };
            const auto throughPlain = [&] { plain.save(plainSlot); };
            if (saves++ % 2 == 0) {
                timed(bookingWall, bookingCpu, throughBooking);
                timed(plainWall, plainCpu, throughPlain);
            } else {
                timed(plainWall, plainCpu, throughPlain);
                timed(bookingWall, bookingCpu, throughBooking);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const auto perSave = [saves](double ms) { return 1000 * ms / saves; };
    state.counters["bookingUs"] = perSave(bookingWall);
    state.counters["bookingCpuUs"] = perSave(bookingCpu);
    state.counters["sqliteUs"] = perSave(plainWall);
    state.counters["sqliteCpuUs"] = perSave(plainCpu);
    state.counters["ratio"] = bookingWall / plainWall;
    state.counters["cpuRatio"] = bookingCpu / plainCpu;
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

BENCHMARK(BM_SaveTerminBookingToSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepeatRun365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlarmCheck_20000Due)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_booking", ensureDatabase);
}
