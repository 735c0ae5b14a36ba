// The past-appointment count that the settings window shows when it opens, on a database
// of 2,000,000 appointments over ten years (eight past, two ahead): the count of the
// 1-day clause, with the pattern week spared, through the database layer.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>

#include <QDate>

#include "core/db_connection.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/vb/ole_date.h"
#include "settings/data_cleanups.h"
#include "support/fixture_database.h"

namespace {

constexpr int kAppointments = 2000000;
constexpr int kDays = 3650;

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_settings_counts_v1.mdb"));

vb::OleDate firstDay() {
    return vb::toOleDate(QDate::currentDate().addDays(-kDays * 8 / 10));
}

// Appointments of 20 minutes, evenly over the days, from 7:00.
void fillRows(sqlite3* handle) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    const int perDay = kAppointments / kDays + 1;
    const double slot = 20.0 / 1440.0;
    for (int i = 0; i < kAppointments; ++i) {
        const double begin = firstDay() + i / perDay + 7.0 / 24 + (i % perDay % 36) * slot;
        writer.add(begin, begin + slot, 0, QByteArrayLiteral("D1;"), 0, nullptr, 0);
    }
    bench::exec(handle, "COMMIT");
}

void ensureDatabase() {
    bench::ensureDatabase(databaseFile, fillRows, true, "SELECT count(*) FROM Termine",
                          kAppointments);
    bench::useProgramDatabase(databaseFile);
}

void BM_PastAppointmentCount(benchmark::State& state) {
    const QString pattern =
        vb::oleToDateTime(firstDay() + 7).date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString sql = QStringLiteral("SELECT Count(*) AS myRecordCount FROM Termine ") +
                        settings::GetOldTermineFilter(1, settings::PatternWeekOf(pattern)) +
                        QLatin1Char(';');
    for (auto _ : state) {
        db::Recordset rs = core::gDB.openRecordset(sql, db::RecordsetType::Snapshot);
        benchmark::DoNotOptimize(rs.value(QStringLiteral("myRecordCount")).toDouble());
    }
}

BENCHMARK(BM_PastAppointmentCount)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_settings_counts", ensureDatabase);
}
