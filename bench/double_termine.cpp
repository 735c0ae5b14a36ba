// The clean-up of duplicate appointments on 1,000,000 appointments of which 10% are copies
// of another row (exact copies and person-less copies of a booked slot): finding them with
// the grouping queries and deleting them in short write transactions. The counter
// longest_batch_ms is the longest single write transaction.
//
// The fixture database is generated once into the temporary folder; every run works on a
// fresh copy of it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "booking/double_termine.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "support/fixture_database.h"
#include "support/working_copy.h"

namespace {

constexpr int kAppointments = 1000000;
constexpr int kCopyEvery = 10;  // every tenth row is a copy
constexpr int kResources = 40;
constexpr double kMinute = 1.0 / 1440.0;

const vb::OleDate kFirstDay = vb::toOleDate(QDate(2020, 1, 6));

const QString fixtureFile = bench::tempFile(QStringLiteral("vesk_bench_doubles_v2.mdb"));
const bench::WorkingCopy workingCopy(fixtureFile, QStringLiteral("vesk_bench_doubles_work.mdb"));

void fillRows(sqlite3* handle) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    int written = 0;
    for (double day = kFirstDay; written < kAppointments; day += 1) {
        for (int r = 1; r <= kResources && written < kAppointments; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            for (int k = 0; k < 20 && written < kAppointments; ++k) {
                const double begin = day + 7.0 / 24 + k * 30 * kMinute;
                const int person = 2 + written % 5000;
                writer.add(begin, begin + 30 * kMinute, person, own, 1, nullptr, 0);
                ++written;
                if (written % kCopyEvery == 0 && written < kAppointments) {
                    // Alternately an exact copy and a person-less copy of the slot.
                    const bool exact = (written / kCopyEvery) % 2 == 0;
                    writer.add(begin, begin + 30 * kMinute, exact ? person : 0, own, 1, nullptr, 0);
                    ++written;
                }
            }
        }
    }
    bench::exec(handle, "COMMIT");
}

void ensureDatabase() {
    bench::ensureDatabase(fixtureFile, fillRows, true, "SELECT count(*) FROM Termine",
                          kAppointments);
}

void BM_DeleteDoubleTermine(benchmark::State& state) {
    double longestBatchMs = 0;
    double findMs = 0;
    double totalMs = 0;
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        workingCopy.refresh();
        db::Database database;
        database.open(workingCopy.path());
        state.ResumeTiming();
        deleted = 0;
        QElapsedTimer total;
        total.start();
        for (int pass = 0; pass < 2; ++pass) {
            QElapsedTimer find;
            find.start();
            const QList<booking::DoubleTermin> doubles =
                pass == 0 ? booking::FindExactDoubles(database)
                          : booking::FindPersonlessDoubles(database);
            findMs += find.nsecsElapsed() / 1e6;
            // The procedure's batches, each timed on its own.
            constexpr int kBatch = booking::kDoubleBatchSize;
            for (qsizetype first = 0; first < doubles.size(); first += kBatch) {
                QElapsedTimer batch;
                batch.start();
                deleted += booking::DeleteDoubles(database, doubles.mid(first, kBatch), kBatch);
                longestBatchMs = std::max(longestBatchMs, batch.nsecsElapsed() / 1e6);
            }
        }
        totalMs = total.nsecsElapsed() / 1e6;
    }
    state.counters["deleted"] = deleted;
    state.counters["longest_batch_ms"] = longestBatchMs;
    state.counters["find_ms"] = findMs;
    std::printf(
        "duplicate clean-up: %d rows deleted in %.0f ms (limit 10000 ms), of which "
        "%.0f ms finding them; longest write transaction %.0f ms (limit 2000 ms)\n",
        deleted, totalMs, findMs, longestBatchMs);
}
BENCHMARK(BM_DeleteDoubleTermine)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_double_termine", ensureDatabase);
}
