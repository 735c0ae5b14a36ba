// The clean-up of duplicate appointments (the command the user starts) on 1,000,000
// appointments of which 10% are copies of another row (exact copies and person-less copies
// of a booked slot): finding them in one pass over the appointments in the order of their
// times and deleting them in short write transactions, on a local disk. Wall and CPU time;
// the counters: search_ms the time until the first write transaction, longest_batch_ms the
// longest single write transaction, batches their number.
//
// The fixture database is generated once into the temporary folder, its rows in the order
// of their booking and without planner statistics, as a practice's file
// (support/booking_order.h); every run works on a fresh copy of it, warm (the copy in the
// system's cache as written) and cold (its pages dropped before the program opens it).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "booking/double_termine_command.h"
#include "core/db_connection.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "platform/vb/ole_date.h"
#include "support/booking_order.h"
#include "support/first_use.h"
#include "support/fixture_database.h"
#include "support/page_cache.h"
#include "support/widget_benchmarks.h"
#include "support/working_copy.h"

namespace {

constexpr int kAppointments = 1000000;
constexpr int kCopyEvery = 10;  // every tenth row is a copy
constexpr int kResources = 40;
constexpr double kMinute = 1.0 / 1440.0;

const vb::OleDate kFirstDay = vb::toOleDate(QDate(2020, 1, 6));

const QString fixtureFile = bench::tempFile(QStringLiteral("vesk_bench_doubles_v3.mdb"));
const bench::WorkingCopy workingCopy(fixtureFile, QStringLiteral("vesk_bench_doubles_work.mdb"));

void fillRows(sqlite3* handle) {
    std::vector<bench::PlannedAppointment> rows;
    rows.reserve(kAppointments);
    for (double day = kFirstDay; rows.size() < size_t(kAppointments); day += 1) {
        for (int r = 1; r <= kResources && rows.size() < size_t(kAppointments); ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            for (int k = 0; k < 20 && rows.size() < size_t(kAppointments); ++k) {
                const double begin = day + 7.0 / 24 + k * 30 * kMinute;
                const int person = 2 + static_cast<int>(rows.size()) % 5000;
                rows.push_back({begin, begin + 30 * kMinute, person, own, 1});
                const int written = static_cast<int>(rows.size());
                if (written % kCopyEvery == 0 && written < kAppointments) {
                    // Alternately an exact copy and a person-less copy of the slot, booked at
                    // a moment of its own.
                    const bool exact = (written / kCopyEvery) % 2 == 0;
                    rows.push_back({begin, begin + 30 * kMinute, exact ? person : 0, own, 1});
                }
            }
        }
    }
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::writeInBookingOrder(handle, rows, 2020);
    bench::exec(handle, "COMMIT");
}

void ensureDatabase() {
    bench::ensureDatabase(fixtureFile, fillRows, false, "SELECT count(*) FROM Termine",
                          kAppointments);
}

// Confirms the clean-up's question and keeps the last message, its result.
class ConfirmingPrompts : public ui::PromptBackend {
  public:
    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        last = request.text;
        return {ui::buttonsOfStyle(request.style).contains(ui::vbOK)
                    ? ui::vbOK
                    : ui::defaultButtonOfStyle(request.style),
                {},
                false};
    }
    QString last;
};

// The longest write transaction on a connection: from the start of each BEGIN to the end of
// its COMMIT, taken from the statements' profile.
struct TransactionTimes {
    QElapsedTimer clock;
    qint64 begun = -1;
    qint64 firstBegun = -1;
    int count = 0;
    double longestMs = 0;
};

int profile(unsigned, void* context, void* statement, void* nanoseconds) {
    auto* times = static_cast<TransactionTimes*>(context);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    const qint64 now = times->clock.nsecsElapsed();
    if (sql && qstrnicmp(sql, "BEGIN", 5) == 0) {
        times->begun = now - static_cast<qint64>(*static_cast<sqlite3_uint64*>(nanoseconds));
        if (times->firstBegun < 0)
            times->firstBegun = times->begun;
    } else if (sql && qstrnicmp(sql, "COMMIT", 6) == 0 && times->begun >= 0) {
        times->longestMs = std::max(times->longestMs, (now - times->begun) / 1e6);
        ++times->count;
        times->begun = -1;
    }
    return 0;
}

// The command of the data care and deletion tabs, its question confirmed, on a fresh copy of
// the fixture as the program's database: its pages in the system's cache as written, or
// dropped from it before the program opens it.
void BM_DeleteDoubleTermine(benchmark::State& state, bench::FileCache cache) {
    try {
        ensureDatabase();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    ConfirmingPrompts prompts;
    ui::setPromptBackend(&prompts);
    TransactionTimes times;
    times.clock.start();
    double totalMs = 0;
    double searchMs = 0;
    int deleted = 0;
    std::vector<double> cachedAfterDrop;
    for (auto _ : state) {
        state.PauseTiming();
        core::gDB.close();
        try {
            workingCopy.refresh();
            if (cache == bench::FileCache::Cold)
                cachedAfterDrop.push_back(bench::dropFromPageCache(workingCopy.path()));
        } catch (const std::exception& error) {
            ui::setPromptBackend(nullptr);
            state.SkipWithError(error.what());
            return;
        }
        bench::useProgramDatabase(workingCopy.path());
        sqlite3_trace_v2(db::connectionOf(core::gDB).handle(), SQLITE_TRACE_PROFILE, profile,
                         &times);
        state.ResumeTiming();
        times.firstBegun = -1;
        times.count = 0;
        const qint64 start = times.clock.nsecsElapsed();
        deleted = booking::DeleteDoubleTermine();
        totalMs = (times.clock.nsecsElapsed() - start) / 1e6;
        searchMs = (times.firstBegun - start) / 1e6;
    }
    sqlite3_trace_v2(db::connectionOf(core::gDB).handle(), 0, nullptr, nullptr);
    core::gDB.close();
    ui::setPromptBackend(nullptr);
    if (deleted != kAppointments / kCopyEvery - 1)  // every copy
        state.SkipWithError(("unexpected result: " + prompts.last).toUtf8().constData());
    bench::setFileCache(state, cache, cachedAfterDrop);
    state.counters["deleted"] = deleted;
    state.counters["search_ms"] = searchMs;
    state.counters["longest_batch_ms"] = times.longestMs;
    state.counters["batches"] = times.count;
    std::printf(
        "duplicate clean-up: %d rows deleted in %.0f ms (limit 10000 ms), search %.0f ms; "
        "longest of %d write transactions %.0f ms (limit 2000 ms)\n",
        deleted, totalMs, searchMs, times.count, times.longestMs);
}
BENCHMARK_CAPTURE(BM_DeleteDoubleTermine, warm, bench::FileCache::Warm)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_DeleteDoubleTermine, cold, bench::FileCache::Cold)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWidgetBenchmarks(argc, argv);
}
