// The care of a large database: compacting 2,000,000 appointments in place (with the kept
// copy written first), the settings window's count of past appointments, and the deletion
// of 1,000,000 past appointments in batches while another workstation saves every 100 ms
// (the counter writer_longest_wait_ms is that workstation's longest save).
//
// The fixture database is generated once into the temporary folder; every run works on a
// fresh copy of it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QString>

#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"
#include "settings/data_cleanups.h"
#include "settings/database_care.h"
#include "support/fixture_database.h"
#include "support/other_writer.h"
#include "support/working_copy.h"

namespace {

constexpr int kAppointments = 2000000;
constexpr int kPast = 1000000;  // the first half ended long ago
constexpr int kResources = 40;
constexpr double kMinute = 1.0 / 1440.0;

const QString fixtureFile = bench::tempFile(QStringLiteral("vesk_bench_care_v1.mdb"));
const bench::WorkingCopy workingCopy(fixtureFile, QStringLiteral("vesk_bench_care_work.mdb"));

void fillRows(sqlite3* handle) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    // 20 appointments a day on each resource: the past half ends before a year ago, the
    // rest lies ahead.
    const double today = static_cast<int>(vb::Now());
    const int days = kPast / (kResources * 20);
    double day = today - 400 - days;
    for (int written = 0; written < kAppointments; day += 1) {
        if (written == kPast)
            day = today + 1;
        for (int r = 1; r <= kResources && written < kAppointments; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            for (int k = 0; k < 20 && written < kAppointments; ++k, ++written) {
                const double begin = day + 7.0 / 24 + k * 30 * kMinute;
                writer.add(begin, begin + 30 * kMinute, 2 + written % 5000, own, 1, nullptr, 0);
            }
        }
    }
    bench::exec(handle, "COMMIT");
}

void ensureDatabase() {
    bench::ensureDatabase(fixtureFile, fillRows, true, "SELECT count(*) FROM Termine",
                          kAppointments);
}

void freshCopy() {
    QFile::remove(settings::DefragKeptCopyName(workingCopy.path()));
    workingCopy.refresh();
}

void BM_CompactInPlace(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        state.ResumeTiming();
        const settings::CareResult result =
            settings::CompactDatabaseFile(workingCopy.path(), QStringLiteral("BENCH"), QString());
        if (result.outcome != settings::CareOutcome::Done)
            state.SkipWithError(result.detail.toUtf8().constData());
    }
    QFile::remove(settings::DefragKeptCopyName(workingCopy.path()));
}
BENCHMARK(BM_CompactInPlace)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PastAppointmentCount(benchmark::State& state) {
    freshCopy();
    db::Database database;
    database.open(workingCopy.path());
    const double patternWeek = static_cast<int>(vb::Now()) - 500;
    qint32 count = 0;
    for (auto _ : state)
        count = settings::CountOldTermine(database, 1, patternWeek);
    state.counters["count"] = count;
}
BENCHMARK(BM_PastAppointmentCount)->Unit(benchmark::kMillisecond);

void BM_DeletePastAppointmentsInBatches(benchmark::State& state) {
    qint32 deleted = 0;
    double longest = 0;
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        db::Database database;
        database.open(workingCopy.path());
        state.ResumeTiming();
        bench::OtherWriter writer(
            workingCopy.path(),
            {"INSERT INTO Termine (Datum_Beginn, Datum_Ende) VALUES (Now() + 1, Now() + 1)"});
        deleted = settings::DeleteOldTermine(database, 30, 0);
        longest = writer.longestMs();
        failures = writer.failures();
    }
    state.counters["deleted"] = deleted;
    state.counters["writer_longest_wait_ms"] = longest;
    state.counters["writer_failures"] = failures;
}
BENCHMARK(BM_DeletePastAppointmentsInBatches)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_data_care", ensureDatabase);
}
