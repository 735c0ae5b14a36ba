// The copy of a pattern week and of a pattern day as far as one run may reach (53 weeks,
// 366 days), on a working copy of a database of 2,000,000 appointments of 50 resources
// over thirteen years: a pattern week of its own 500 appointments among the booked weeks
// is copied onto the booked weeks after it with the copy window's options (each target's
// person-less pattern appointments erased first). The run holds the write lock from its
// BEGIN IMMEDIATE to its COMMIT: the counter write_lock_ms is that time, the longest of
// the runs; it must stay under 2 s, since every other workstation waits for it.
//
// The fixture database is generated once into the temporary folder; every run works on a
// fresh copy of it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>

#include "booking/pattern_copy.h"
#include "core/station_registration.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "support/fixture_database.h"
#include "support/working_copy.h"

namespace {

constexpr int kAppointments = 2000000;
constexpr int kResources = 50;
constexpr int kPatternRows = 500;
constexpr double kMinute = 1.0 / 1440.0;

// Monday of the pattern week; twelve years of bookings before it, some months after.
const vb::OleDate kPatternWeek = vb::toOleDate(QDate(2024, 6, 10));

const QString fixtureFile = bench::tempFile(QStringLiteral("vesk_bench_pattern_copy_v2.mdb"));
const bench::WorkingCopy workingCopy(fixtureFile,
                                     QStringLiteral("vesk_bench_pattern_copy_work.mdb"));

// Each resource works Monday to Friday from 8:00: twelve appointments of 15 to 60 minutes,
// most with a person. The pattern week holds 500 pattern appointments of its own.
void fillRows(sqlite3* handle) {
    std::mt19937 random(2027);
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    const int lengths[] = {15, 20, 30, 45, 60};
    std::uniform_int_distribution<int> lengthPick(0, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    int written = 0;
    for (double day = kPatternWeek - 12 * 365; written < kAppointments - kPatternRows; day += 1) {
        // The pattern week holds only its own 500 rows.
        if (vb::oleToDate(day).dayOfWeek() >= 6 ||
            (day >= kPatternWeek && day < kPatternWeek + 7)) {
            continue;
        }
        for (int r = 1; r <= kResources && written < kAppointments - kPatternRows; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            double time = day + 8.0 / 24;
            for (int k = 0; k < 12 && written < kAppointments - kPatternRows; ++k) {
                const double end = time + lengths[lengthPick(random)] * kMinute;
                const bool withPerson = percent(random) < 85;
                writer.add(time, end, withPerson ? 2 + written % 50000 : 0, own, 1, nullptr, 0);
                ++written;
                time = end;
            }
        }
    }
    bench::exec(handle, "COMMIT");
    bench::exec(handle, "BEGIN IMMEDIATE");
    // The pattern week: 100 slots a weekday on resources 1 to 10, marked as pattern rows.
    for (int i = 0; i < kPatternRows; ++i) {
        const double begin = kPatternWeek + i / 100 + 7.0 / 24 + (i % 100 / 10) * 60 * kMinute;
        const QByteArray resource = "D" + QByteArray::number(1 + i % 10) + ";";
        const QByteArray sql =
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, "
            "Resources, Status_Id, Basic, Anwesend) VALUES (" +
            QByteArray::number(begin, 'f', 10) + ", " +
            QByteArray::number(begin + 30 * kMinute, 'f', 10) + ", 0, '" + resource +
            "', 2, -1, 0)";
        bench::exec(handle, sql.constData());
    }
    bench::exec(handle, "COMMIT");
}

void ensureDatabase() {
    bench::ensureDatabase(fixtureFile, fillRows, true, "SELECT count(*) FROM Termine",
                          kAppointments);
}

// The longest copy of its kind, on a fresh working copy each run.
void copyOnce(benchmark::State& state, booking::CopyMode mode) {
    booking::PatternCopyRequest request;
    request.mode = mode;
    request.patternDate = kPatternWeek + (mode == booking::CopyMode::Day ? 2 : 0);
    request.targetDate = request.patternDate + (mode == booking::CopyMode::Week ? 7 : 1);
    request.count = booking::MaxCopyTargets(mode) - 1;
    request.now = kPatternWeek;
    booking::CopyRefusal refusal = booking::CopyRefusal::None;
    const booking::PatternCopyPlan plan = booking::PlanPatternCopy(request, refusal);
    if (refusal != booking::CopyRefusal::None) {
        state.SkipWithError("the copy was refused");
        return;
    }
    core::gReadOnly = false;
    double lockMs = 0;
    int copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        workingCopy.refresh();
        db::Database database;
        database.open(workingCopy.path());
        state.ResumeTiming();
        // The run is its transaction: it begins with the run and commits at its end.
        QElapsedTimer held;
        held.start();
        const booking::PatternCopyResult result = booking::RunPatternCopy(database, request, plan);
        lockMs = std::max(lockMs, held.nsecsElapsed() / 1e6);
        if (result.status != booking::CopyStatus::Done) {
            state.SkipWithError(result.error.toUtf8().constData());
            return;
        }
        copied = result.rowsCopied;
    }
    state.counters["targets"] = static_cast<double>(plan.targets.size());
    state.counters["copies"] = copied;
    state.counters["write_lock_ms"] = lockMs;
    std::printf("pattern copy onto %d %s: %d copies, write lock held %.0f ms (limit 2000 ms)\n",
                static_cast<int>(plan.targets.size()),
                mode == booking::CopyMode::Week ? "weeks" : "days", copied, lockMs);
}

void BM_PatternCopy53Weeks(benchmark::State& state) {
    copyOnce(state, booking::CopyMode::Week);
}
BENCHMARK(BM_PatternCopy53Weeks)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PatternCopy366Days(benchmark::State& state) {
    copyOnce(state, booking::CopyMode::Day);
}
BENCHMARK(BM_PatternCopy366Days)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_pattern_copy", ensureDatabase);
}
