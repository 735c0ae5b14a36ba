// The person lookups of the start and of the person fields on a register of 300,000
// persons: today's birthday count (month and day of every birth date), the birthday
// condition over the next 30 days, the prefix search of a typed surname with its other
// umlaut spelling, and the exact name count of the duplicate check.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QString>
#include <random>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/person_helpers.h"
#include "core/query_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "support/fixture_database.h"

namespace {

constexpr int kPersons = 300000;
const vb::OleDate kToday = vb::toOleDate(QDate(2024, 6, 12));

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_person_lookups_v1.mdb"));

void createDatabase(const QString& path) {
    QFile::remove(path);
    db::Database::create(path);
    db::Database database;
    database.open(path);
    core::createDatabaseSchema(database);
    static const char* const surnames[] = {"Müller", "Mueller", "Meier",  "Schmidt", "Schön",
                                           "Schoen", "Adler",   "Becker", "O'Brien", "Wagner"};
    static const char* const firstNames[] = {"Anna", "Hans", "Eva", "Jens", "Maria", "Marco"};
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> day(0, 365 * 90);
    const vb::OleDate firstBirth = vb::toOleDate(QDate(1930, 1, 1));
    db::Transaction transaction(database);
    for (int i = 0; i < kPersons; ++i) {
        database.execute(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geburtsdatum) "
                                        "VALUES (?, ?, ?)"),
                         {QString::fromUtf8(surnames[pick(random)]) + QString::number(i % 500),
                          QString::fromUtf8(firstNames[pick(random) % 6]),
                          vb::Variant::fromDate(firstBirth + day(random))});
    }
    transaction.commit();
}

void openDatabase() {
    if (core::gDBIsOpen)
        return;
    const QString path = databaseFile;
    if (!QFile::exists(path))
        createDatabase(path);
    core::gDB_Open(path, true);
}

void BM_BirthdaysToday(benchmark::State& state) {
    openDatabase();
    const core::SqlCondition today = core::BirthdayCondition(kToday, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(core::CountRecords("Patienten", today.where, today.params));
}
BENCHMARK(BM_BirthdaysToday)->Unit(benchmark::kMillisecond);

void BM_BirthdaysNext30Days(benchmark::State& state) {
    openDatabase();
    const core::SqlCondition month = core::BirthdayCondition(kToday, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(core::CountRecords("Patienten", month.where, month.params));
}
BENCHMARK(BM_BirthdaysNext30Days)->Unit(benchmark::kMillisecond);

void BM_SurnamePrefixSearch(benchmark::State& state) {
    openDatabase();
    for (auto _ : state) {
        core::SqlCondition where;
        benchmark::DoNotOptimize(core::BuildPatSearchWhere("Müller12", "", "", where));
    }
}
BENCHMARK(BM_SurnamePrefixSearch)->Unit(benchmark::kMillisecond);

void BM_ExactNameCount(benchmark::State& state) {
    openDatabase();
    for (auto _ : state) {
        core::SqlCondition where;
        benchmark::DoNotOptimize(core::CountPatByName("O'Brien7", "Anna", where));
    }
}
BENCHMARK(BM_ExactNameCount)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    core::ResetDbConnectionState();
    return 0;
}
