// The repair of a file damaged among its appointments: 200,000 appointments (Termine on some
// 2,700 leaf pages of 75 rows each), random bytes over the leaf page in the middle of their rows,
// and the repair through data care's own function. The counters: the rows the table held, those
// on the damaged page, those in the repaired file, and the difference.
//
// The fixture database is generated once into the fixture folder; every run works on a fresh
// copy of it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <stdexcept>

#include "platform/vb/clock.h"
#include "settings/database_care.h"
#include "support/fixture_database.h"
#include "support/working_copy.h"

namespace {

constexpr int kAppointments = 200000;
constexpr int kResources = 40;
constexpr double kMinute = 1.0 / 1440.0;
constexpr int kPageSize = 16384;
const char* const kCount = "SELECT count(*) FROM Termine";

const QString fixtureFile = bench::tempFile(QStringLiteral("vesk_bench_repair_v1.mdb"));
const bench::WorkingCopy workingCopy(fixtureFile, QStringLiteral("vesk_bench_repair_work.mdb"));

void fillRows(sqlite3* handle) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    // 20 appointments a day on each resource, each with a note of a typical length.
    const char* note =
        "Kontrolle nach Behandlung, Befund besprechen, Rezept mitgeben; "
        "bitte 10 Minuten vorher da sein, Versichertenkarte und Unterlagen der "
        "letzten Untersuchung mitbringen";
    const double firstDay = static_cast<int>(vb::Now()) - kAppointments / (kResources * 20);
    for (int i = 0; i < kAppointments; ++i) {
        const double begin = firstDay + i / (20 * kResources) + 7.0 / 24 + (i % 20) * 30 * kMinute;
        const QByteArray resource = "D" + QByteArray::number(1 + (i / 20) % kResources) + ";";
        writer.add(begin, begin + 30 * kMinute, 2 + i % 5000, resource, 1, note, 0);
    }
    bench::exec(handle, "COMMIT");
}

// The leaf page of the appointments in the middle of their rows: its number and its rows.
std::pair<qint64, qint64> middleLeaf(const QString& path) {
    sqlite3* handle = bench::openPlain(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* leaves = nullptr;
    bench::check(handle,
                 sqlite3_prepare_v2(handle,
                                    "SELECT pageno, ncell FROM dbstat WHERE name = 'Termine' AND "
                                    "pagetype = 'leaf' ORDER BY path",
                                    -1, &leaves, nullptr),
                 "leaves");
    std::vector<std::pair<qint64, qint64>> pages;
    while (sqlite3_step(leaves) == SQLITE_ROW)
        pages.emplace_back(sqlite3_column_int64(leaves, 0), sqlite3_column_int64(leaves, 1));
    sqlite3_finalize(leaves);
    sqlite3_close(handle);
    if (pages.empty())
        throw std::runtime_error("no leaf pages of Termine");
    return pages.at(pages.size() / 2);
}

void writeGarbage(const QString& path, qint64 page) {
    QByteArray bytes(kPageSize, Qt::Uninitialized);
    QRandomGenerator garbage(75);
    for (char& byte : bytes)
        byte = static_cast<char>(garbage.bounded(256));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * kPageSize) ||
        file.write(bytes) != kPageSize)
        throw std::runtime_error("cannot damage the working copy");
}

void BM_RepairAroundADamagedPage(benchmark::State& state) {
    long long before = 0;
    long long after = 0;
    qint64 onThePage = 0;
    for (auto _ : state) {
        state.PauseTiming();
        workingCopy.refresh();
        before = bench::countRows(workingCopy.path(), kCount);
        const auto [page, rows] = middleLeaf(workingCopy.path());
        onThePage = rows;
        writeGarbage(workingCopy.path(), page);
        state.ResumeTiming();
        const settings::CareResult result =
            settings::RepairDatabaseFile(workingCopy.path(), QStringLiteral("BENCH"));
        state.PauseTiming();
        if (result.outcome != settings::CareOutcome::Done)
            state.SkipWithError(result.detail.toUtf8().constData());
        after = bench::countRows(workingCopy.path(), kCount);
        QFile::remove(result.detail);
        state.ResumeTiming();
    }
    state.counters["rows_before"] = static_cast<double>(before);
    state.counters["rows_on_damaged_page"] = static_cast<double>(onThePage);
    state.counters["rows_after"] = static_cast<double>(after);
    state.counters["rows_lost"] = static_cast<double>(before - after);
}
BENCHMARK(BM_RepairAroundADamagedPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_damaged_file_repair", [] {
        bench::ensureDatabase(fixtureFile, fillRows, false, kCount, kAppointments);
    });
}
