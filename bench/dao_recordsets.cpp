// The recordset operations that the program runs most, through the database layer, on a
// person table of 100,000 rows: a one-row dynaset read and written back (preferences,
// workstation row, saving a person), a dynaset over the whole table searched with a
// criterion and a bound value (the person hand-over), a forward-only read of a list, and a
// single-row transaction as bookings write them, beside the same through plain sqlite3.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QString>

#include "platform/db/database.h"
#include "support/fixture_database.h"

namespace {

constexpr int kPersons = 100000;

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_dao_recordsets_v2.mdb"));

db::Database& database() {
    static db::Database db;
    if (db.isOpen())
        return db;
    const QString path = databaseFile;
    if (!QFile::exists(path)) {
        db::Database::create(path);
        db.open(path);
        db.execute(
            "CREATE TABLE Patienten (Kennummer COUNTER, PatId TEXT(20), Nachname TEXT(50), "
            "Vorname TEXT(50), Strasse TEXT(36), Ort TEXT(50), Telefon TEXT(50), Info MEMO, "
            "Geburtsdatum DATETIME, disabled YESNO)");
        db.execute("CREATE INDEX PatIdIndex ON Patienten (PatId)");
        db.execute("CREATE INDEX NameIndex ON Patienten (Nachname, Vorname)");
        db::Transaction transaction(db);
        for (int i = 0; i < kPersons; ++i)
            db.execute(
                "INSERT INTO Patienten (PatId, Nachname, Vorname, Strasse, Ort, Telefon, "
                "Geburtsdatum, disabled) VALUES (?, ?, ?, 'Hauptstraße 1', 'Köln', '0221 123', "
                "?, 0)",
                {QStringLiteral("P%1").arg(i), QStringLiteral("Name%1").arg(i % 5000),
                 QStringLiteral("Vorname%1").arg(i % 300),
                 vb::Variant::fromDate(20000 + i % 20000)});
        transaction.commit();
        db.execute("CREATE TABLE Journal (Kennummer COUNTER, Text1 TEXT(100), Datum DATETIME)");
    } else {
        db.open(path);
    }
    return db;
}

void OneRowDynasetEdit(benchmark::State& state) {
    db::Database& db = database();
    int id = 1;
    for (auto _ : state) {
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = %1;").arg(id),
            db::RecordsetType::Dynaset);
        rs.edit();
        rs.setValue("Telefon", QStringLiteral("0221 %1").arg(id));
        rs.update();
        id = id % kPersons + 1;
    }
}
BENCHMARK(OneRowDynasetEdit)->Unit(benchmark::kMicrosecond);

void WholeTableDynasetFindFirst(benchmark::State& state) {
    db::Database& db = database();
    int n = 0;
    for (auto _ : state) {
        db::Recordset rs = db.openRecordset("SELECT * FROM Patienten;", db::RecordsetType::Dynaset);
        rs.findFirst("PatId = ?", {QStringLiteral("P%1").arg(n++ * 7919 % kPersons)});
        benchmark::DoNotOptimize(rs.value("Nachname"));
    }
}
BENCHMARK(WholeTableDynasetFindFirst)->Unit(benchmark::kMillisecond);

void ForwardOnlyList(benchmark::State& state) {
    db::Database& db = database();
    for (auto _ : state) {
        db::Recordset rs = db.openRecordset(
            "SELECT Kennummer, Nachname, Vorname FROM Patienten WHERE Nachname LIKE 'Name12*' "
            "ORDER BY Nachname, Vorname;",
            db::RecordsetType::ForwardOnly);
        int rows = 0;
        for (; !rs.eof(); rs.moveNext())
            rows += rs.value("Vorname").isNull() ? 0 : 1;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(ForwardOnlyList)->Unit(benchmark::kMillisecond);

void SingleRowTransaction(benchmark::State& state) {
    db::Database& db = database();
    for (auto _ : state) {
        db::Transaction transaction(db);
        db.execute("INSERT INTO Journal (Text1, Datum) VALUES (?, Now())", {"booked"});
        transaction.commit();
    }
}
BENCHMARK(SingleRowTransaction)->Unit(benchmark::kMicrosecond);

// The same transactions one right after the other through plain sqlite3 with the layer's
// settings: what the layer adds to back-to-back bookings.
void SingleRowTransactionPlainSqlite(benchmark::State& state) {
    const QString path = database().name();
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(handle, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr,
                 nullptr, nullptr);
    sqlite3_busy_timeout(handle, 10000);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle, "INSERT INTO Journal (Text1, Datum) VALUES (?, julianday('now'))",
                       -1, &insert, nullptr);
    for (auto _ : state) {
        sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, "booked", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(handle);
}
BENCHMARK(SingleRowTransactionPlainSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
