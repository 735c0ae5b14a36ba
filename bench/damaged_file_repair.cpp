// The repair of damaged files through data care's own function, each on a fresh copy of a
// fixture database generated once into the fixture folder.
//
// Appointments: 200,000 or 1,300,000 of them (Termine), random bytes over the leaf page in the
// middle of their rows; and 200,000 with random bytes over the root page of their table, so that
// every leaf is found by its shape, or over the first page of the file (its header and the root
// of its schema), so that SQLite can't open it: its page size, its schema and every tree are found
// by their pages.
//
// The largest table that has only its key that a practice would have: 100,000 text blocks
// (Textbausteine, some 560 leaf pages of 179 rows each), random bytes over two runs of leaves in
// the middle of their rows (three leaves, then six) with a readable leaf between them, which a
// read around the damage in growing steps passes over.
//
// The counters: the rows the table held, those on the damaged pages, those in the repaired
// file, and the rows that could be read but were not kept.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/vb/clock.h"
#include "settings/database_care.h"
#include "support/fixture_database.h"
#include "support/working_copy.h"

namespace {

constexpr int kResources = 40;
constexpr double kMinute = 1.0 / 1440.0;
constexpr int kPageSize = 16384;
const char* const kCountAppointments = "SELECT count(*) FROM Termine";
constexpr int kTextBlocks = 100000;
const char* const kCountTextBlocks = "SELECT count(*) FROM Textbausteine";

void fillAppointments(sqlite3* handle, int appointments) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    // 20 appointments a day on each resource, each with a note of a typical length.
    const char* note =
        "Kontrolle nach Behandlung, Befund besprechen, Rezept mitgeben; "
        "bitte 10 Minuten vorher da sein, Versichertenkarte und Unterlagen der "
        "letzten Untersuchung mitbringen";
    const double firstDay = static_cast<int>(vb::Now()) - appointments / (kResources * 20);
    for (int i = 0; i < appointments; ++i) {
        const double begin = firstDay + i / (20 * kResources) + 7.0 / 24 + (i % 20) * 30 * kMinute;
        const QByteArray resource = "D" + QByteArray::number(1 + (i / 20) % kResources) + ";";
        writer.add(begin, begin + 30 * kMinute, 2 + i % 5000, resource, 1, note, 0);
    }
    bench::exec(handle, "COMMIT");
}

// Text blocks of a typical length, each a sentence or two of a note.
void fillTextBlocks(sqlite3* handle) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    sqlite3_stmt* insert = nullptr;
    bench::check(handle,
                 sqlite3_prepare_v2(handle, "INSERT INTO Textbausteine (myText) VALUES (?)", -1,
                                    &insert, nullptr),
                 "prepare text block");
    for (int i = 0; i < kTextBlocks; ++i) {
        const QByteArray text = "Textbaustein " + QByteArray::number(i) +
                                ": Kontrolle nach Behandlung, Befund besprechen, Rezept mitgeben";
        sqlite3_bind_text(insert, 1, text.constData(), -1, SQLITE_TRANSIENT);
        bench::check(handle, sqlite3_step(insert), "insert text block");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::exec(handle, "COMMIT");
}

// The fixture of `appointments` appointments, generated once.
QString appointmentsFixture(int appointments) {
    const QString path =
        bench::tempFile(QStringLiteral("vesk_bench_repair_%1_v1.mdb").arg(appointments));
    bench::ensureDatabase(
        path, [appointments](sqlite3* handle) { fillAppointments(handle, appointments); }, false,
        kCountAppointments, appointments);
    return path;
}

QString textBlocksFixture() {
    const QString path = bench::tempFile(QStringLiteral("vesk_bench_repair_textblocks_v1.mdb"));
    bench::ensureDatabase(path, fillTextBlocks, false, kCountTextBlocks, kTextBlocks);
    return path;
}

// The leaf pages of a table in the order of their rows: number and rows of each.
std::vector<std::pair<qint64, qint64>> leavesOf(const QString& path, const char* table) {
    sqlite3* handle = bench::openPlain(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* leaves = nullptr;
    bench::check(handle,
                 sqlite3_prepare_v2(handle,
                                    "SELECT pageno, ncell FROM dbstat WHERE name = ? AND "
                                    "pagetype = 'leaf' ORDER BY path",
                                    -1, &leaves, nullptr),
                 "leaves");
    sqlite3_bind_text(leaves, 1, table, -1, SQLITE_STATIC);
    std::vector<std::pair<qint64, qint64>> pages;
    while (sqlite3_step(leaves) == SQLITE_ROW)
        pages.emplace_back(sqlite3_column_int64(leaves, 0), sqlite3_column_int64(leaves, 1));
    sqlite3_finalize(leaves);
    sqlite3_close(handle);
    if (pages.size() < 20)
        throw std::runtime_error("too few leaf pages");
    return pages;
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

// The root page of a table.
qint64 rootOf(const QString& path, const char* table) {
    sqlite3* handle = bench::openPlain(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* root = nullptr;
    bench::check(handle,
                 sqlite3_prepare_v2(handle, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1,
                                    &root, nullptr),
                 "root");
    sqlite3_bind_text(root, 1, table, -1, SQLITE_STATIC);
    const qint64 page = sqlite3_step(root) == SQLITE_ROW ? sqlite3_column_int64(root, 0) : 0;
    sqlite3_finalize(root);
    sqlite3_close(handle);
    return page;
}

// Where a fixture is damaged: leaves at places from the middle one of its rows, or its root, or
// the file's first page.
struct Damage {
    std::vector<int> leaves;
    bool root = false;
    bool firstPage = false;
};

// Repairs fresh copies of `fixture` (made by `makeFixture`) through data care, each with random
// bytes over the pages of `table` that `damage` names.
void repairDamaged(benchmark::State& state, const std::function<QString()>& makeFixture,
                   const char* table, const Damage& damage) {
    QString fixture;
    try {
        fixture = makeFixture();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const QByteArray count = QByteArray("SELECT count(*) FROM ") + table;
    const bench::WorkingCopy workingCopy(fixture, QStringLiteral("vesk_bench_repair_work.mdb"));
    long long before = 0;
    long long after = 0;
    qint64 onThePages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        workingCopy.refresh();
        before = bench::countRows(workingCopy.path(), count.constData());
        const auto leaves = leavesOf(workingCopy.path(), table);
        onThePages = 0;
        for (const int place : damage.leaves) {
            const auto [page, rows] = leaves.at(leaves.size() / 2 + place);
            onThePages += rows;
            writeGarbage(workingCopy.path(), page);
        }
        if (damage.root)
            writeGarbage(workingCopy.path(), rootOf(workingCopy.path(), table));
        if (damage.firstPage)
            writeGarbage(workingCopy.path(), 1);
        state.ResumeTiming();
        // Where the list of the logins can't be read, the user confirms every other workstation
        // ended, as data care asks.
        settings::ConfirmedEnds everyOther;
        everyOther.everyOther = true;
        const settings::CareResult result =
            settings::RepairDatabaseFile(workingCopy.path(), QStringLiteral("BENCH"), everyOther);
        state.PauseTiming();
        if (result.outcome != settings::CareOutcome::Done) {
            state.SkipWithError(result.detail.toUtf8().constData());
            break;
        }
        after = bench::countRows(workingCopy.path(), count.constData());
        QFile::remove(result.detail);
        state.ResumeTiming();
    }
    state.counters["rows_before"] = static_cast<double>(before);
    state.counters["rows_on_damaged_pages"] = static_cast<double>(onThePages);
    state.counters["rows_after"] = static_cast<double>(after);
    state.counters["readable_rows_not_kept"] = static_cast<double>(before - onThePages - after);
}

void BM_RepairAroundADamagedPage(benchmark::State& state) {
    const int appointments = static_cast<int>(state.range(0));
    repairDamaged(state, [appointments] { return appointmentsFixture(appointments); }, "Termine",
                  {{0}});
}
BENCHMARK(BM_RepairAroundADamagedPage)
    ->Arg(200000)
    ->Arg(1300000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RepairAroundADamagedRootPage(benchmark::State& state) {
    const int appointments = static_cast<int>(state.range(0));
    repairDamaged(state, [appointments] { return appointmentsFixture(appointments); }, "Termine",
                  {{}, true});
}
BENCHMARK(BM_RepairAroundADamagedRootPage)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RepairAroundADamagedFirstPage(benchmark::State& state) {
    const int appointments = static_cast<int>(state.range(0));
    repairDamaged(state, [appointments] { return appointmentsFixture(appointments); }, "Termine",
                  {{}, false, true});
}
BENCHMARK(BM_RepairAroundADamagedFirstPage)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RepairATableWithOnlyItsKey(benchmark::State& state) {
    repairDamaged(state, textBlocksFixture, "Textbausteine", {{0, 1, 2, 4, 5, 6, 7, 8, 9}});
}
BENCHMARK(BM_RepairATableWithOnlyItsKey)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_damaged_file_repair", [] {});
}
