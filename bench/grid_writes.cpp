// The writes of the calendar grid on a database of 200,000 appointments of 40 resources
// (a busy practice's two years): a drop that moves a two-appointment block by a quarter
// hour to another resource (the re-check of both target intervals, the stamp and the
// updates in one write transaction), a copy by Ctrl-drag, and a presence mark.
//
// The fixture database is generated once into the temporary folder; every run works on a
// copy of it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

#include "booking/grid_writes.h"
#include "booking/save_termin.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "support/fixture_database.h"
#include "support/working_copy.h"

namespace {

constexpr int kRows = 200000;
constexpr int kResources = 40;
constexpr double kQuarter = 15.0 / 1440.0;

const vb::OleDate kToday = vb::toOleDate(QDate(2024, 6, 12));

const QString fixtureFile = bench::tempFile(QStringLiteral("vesk_bench_grid_writes_v1.mdb"));
const bench::WorkingCopy workingCopy(fixtureFile,
                                     QStringLiteral("vesk_bench_grid_writes_work.mdb"));

// Every resource has ten half-hour appointments on each day before today; the two rows
// of the drop sit on resource 41, this evening, apart from all of them.
void fillRows(sqlite3* handle) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    int written = 0;
    for (double day = kToday - 1; written < kRows; day -= 1) {
        for (int r = 1; r <= kResources && written < kRows; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            for (int k = 0; k < 10 && written < kRows; ++k, ++written) {
                const double begin = day + 8.0 / 24 + k * 2 * kQuarter;
                writer.add(begin, begin + 2 * kQuarter, 1000 + written % 5000, own, 0, nullptr, 0);
            }
        }
    }
    writer.add(kToday + 20.0 / 24, kToday + 20.0 / 24 + kQuarter, 7, "D41;", 0, nullptr, 0);
    writer.add(kToday + 20.0 / 24 + kQuarter, kToday + 20.0 / 24 + 2 * kQuarter, 8, "D41;", 0,
               nullptr, 0);
    bench::exec(handle, "COMMIT");
}

void ensureDatabase() {
    bench::ensureDatabase(fixtureFile, fillRows, true, "SELECT count(*) FROM Termine", kRows + 2);
    workingCopy.refresh();
}

// The two rows of the block (the last two of the table).
QList<qint32> blockIds() {
    return {kRows + 1, kRows + 2};
}

// The rows as the view's fill showed them before the drop.
QList<booking::SeenRow> shownRows(db::Database& database, const QList<qint32>& ids) {
    QList<booking::SeenRow> rows;
    for (const qint32 id : ids)
        rows.append({id, booking::GetTerminEditDate(database, id)});
    return rows;
}

void BM_DropMoveBlock(benchmark::State& state) {
    db::Database database;
    database.open(workingCopy.path());
    static int n = 0;  // goes on across runs: the block goes back and forth between 41 and 42
    for (auto _ : state) {
        booking::DropRequest request;
        request.ids = blockIds();
        state.PauseTiming();
        request.shown = shownRows(database, request.ids);
        state.ResumeTiming();
        request.offset = n % 2 == 0 ? kQuarter * 4 : -kQuarter * 4;
        request.oldResource = 41 + n % 2;
        request.newResource = 42 - n % 2;
        request.patSimultaneousProhibit = true;
        request.now = kToday + n++ * vb::kOleOneSecond;
        const booking::BookingResult result = booking::DropTermine(database, request);
        if (result.rowsWritten != 2)
            state.SkipWithError(result.reason.toUtf8().constData());
    }
}

void BM_DropCopy(benchmark::State& state) {
    db::Database database;
    database.open(workingCopy.path());
    static int n = 0;  // each copy its own evening slot on resource 43
    for (auto _ : state) {
        booking::DropRequest request;
        request.ids = {blockIds().first()};
        state.PauseTiming();
        request.shown = shownRows(database, request.ids);
        state.ResumeTiming();
        request.copy = true;
        request.offset = 1 + n / 16 + (n % 16) * kQuarter - 4 * kQuarter;
        request.oldResource = 41;
        request.newResource = 43;
        request.now = kToday + 100000 * vb::kOleOneSecond + n++ * vb::kOleOneSecond;
        const booking::BookingResult result = booking::DropTermine(database, request);
        if (!result.done())
            state.SkipWithError(result.reason.toUtf8().constData());
    }
}

void BM_PresenceMark(benchmark::State& state) {
    db::Database database;
    database.open(workingCopy.path());
    qint32 arrival = 0;
    for (auto _ : state) {
        arrival = booking::SetPresenceMark(database, kRows / 2, 1, 36000).arrival;
        benchmark::DoNotOptimize(arrival);
    }
    if (arrival != 36000)
        state.SkipWithError("no arrival kept");
}

BENCHMARK(BM_DropMoveBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresenceMark)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_grid_writes", ensureDatabase);
}
