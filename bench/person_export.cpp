// The person list export of 10,000 persons: their contact data read, laid out and written
// into a workbook that is saved as a file (everything but opening it).
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>

#include <QList>
#include <QTemporaryDir>

#include "core/db_connection.h"
#include "output/excel_ctrl.h"
#include "persons/person_export.h"
#include "support/fixture_database.h"

namespace {

constexpr int kPersons = 10000;

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_person_export_v1.mdb"));

void ensureDatabase() {
    bench::ensureDatabase(
        databaseFile,
        [](sqlite3* handle) {
            bench::exec(handle, "BEGIN IMMEDIATE");
            bench::insertPersons(
                handle,
                "INSERT INTO Patienten (Nachname, Vorname, Geschlecht, Firma, Strasse, PLZ, "
                "Ort, Telefon, Mobilfunk, eMail) VALUES (?, ?, ?, 'Keller & Co', "
                "'Hauptstraße 12', '01067', 'Dresden', '0351 123456', '0171 5550123', "
                "'anna@example.org')",
                kPersons);
            bench::exec(handle, "COMMIT");
        },
        false);
    bench::useProgramDatabase(databaseFile);
}

// The list as the person window holds it after listing everyone: in name order.
QList<qint32> listedIds() {
    QList<qint32> ids;
    db::Recordset rs =
        core::gDB.openRecordset(QStringLiteral("SELECT Kennummer FROM Patienten ORDER BY "
                                               "Nachname, Vorname"),
                                db::RecordsetType::ForwardOnly);
    for (; !rs.eof(); rs.moveNext())
        ids.append(static_cast<qint32>(rs.value(QStringLiteral("Kennummer")).toDouble()));
    return ids;
}

void BM_ExportPersonList(benchmark::State& state) {
    const QList<qint32> ids = listedIds();
    QTemporaryDir dir;
    size_t rows = 0;
    for (auto _ : state) {
        output::ExcelCtrl::NewWorkbook();
        const auto block = persons::PersonExportRows(core::gDB, ids);
        rows = block.size();
        persons::WritePersonExportSheet(block);
        output::ExcelCtrl::gExcelWorkbook()->save(dir.filePath(QStringLiteral("persons.xlsx")));
        output::ExcelCtrl::ReleaseExcel();
    }
    state.counters["persons"] = static_cast<double>(rows);
}
BENCHMARK(BM_ExportPersonList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_person_export", ensureDatabase);
}
