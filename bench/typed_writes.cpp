// What giving every written value its column's type costs a booking's INSERT: the same
// seven-column row written through the database layer (Jet SQL, each value through
// jet_store) and as plain SQLite SQL on the same connection (values bound as they are).
// Both run inside one open transaction, so that the disk's sync is not measured.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/base/sql_value.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"

namespace {

// A fresh database with one appointment table, in an open transaction.
class WriteFixture {
  public:
    WriteFixture() {
        path_ = dir_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path_);
        db_.open(path_);
        db_.execute(
            "CREATE TABLE Termine (Kennummer COUNTER, Datum_Beginn DATETIME, Datum_Ende "
            "DATETIME, Patient_Id LONG, Resources TEXT(255), Status_Id SMALLINT, Anwesend BYTE, "
            "Basic YESNO)");
        db_.beginTrans();
    }
    ~WriteFixture() { db_.rollback(); }

    db::Database& db() { return db_; }

  private:
    QTemporaryDir dir_;
    QString path_;
    db::Database db_;
};

void BM_InsertThroughLayer(benchmark::State& state) {
    WriteFixture fixture;
    const double start = 45000 + 10.0 / 24;
    int i = 0;
    for (auto _ : state) {
        const double begin = start + (i++ % 1000) / 96.0;
        fixture.db().execute(
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Status_Id, "
            "Anwesend, Basic) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {vb::Variant::fromDate(begin), vb::Variant::fromDate(begin + 1.0 / 96), i,
             QStringLiteral("D1;U3;"), 2, 0, false});
    }
}
BENCHMARK(BM_InsertThroughLayer);

void BM_InsertPlainSql(benchmark::State& state) {
    WriteFixture fixture;
    db::Connection& connection = db::connectionOf(fixture.db());
    const double start = 45000 + 10.0 / 24;
    int i = 0;
    for (auto _ : state) {
        const double begin = start + (i++ % 1000) / 96.0;
        connection.exec(
            QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, "
                           "Status_Id, Anwesend, Basic) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {db::SqlValue::fromReal(begin), db::SqlValue::fromReal(begin + 1.0 / 96),
             db::SqlValue::fromInteger(i), db::SqlValue::fromText(QStringLiteral("D1;U3;")),
             db::SqlValue::fromInteger(2), db::SqlValue::fromInteger(0),
             db::SqlValue::fromInteger(0)});
    }
}
BENCHMARK(BM_InsertPlainSql);

}  // namespace

BENCHMARK_MAIN();
