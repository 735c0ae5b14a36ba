// The person window's searches on a register of 300,000 persons: a search term with
// 30,000 hits listed in the result list, every person listed, a register letter, the
// birthday list of the next 30 days and the town of a postcode.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <random>

#include "core/db_connection.h"
#include "persons/birthday_list.h"
#include "persons/frm_adressen.h"
#include "persons/person_search_term.h"
#include "platform/vb/ole_date.h"
#include "support/fixture_database.h"
#include "support/widget_benchmarks.h"

namespace {

// The loop in fillRows inserts exactly this many rows; the hit counts named in the benchmarks
// follow from it.
constexpr int kPersons = 300000;
// A fixed day, so the birthday window of the next 30 days covers the same calendar dates on every
// run, whatever the clock says.
const vb::OleDate kToday = vb::toOleDate(QDate(2024, 6, 12));

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_person_register_v4.mdb"));

// Ten surnames of 30,000 persons each (Zander, the register letter Z, of 3,000 only),
// birth dates over 90 years and postcodes of 70000 to 79999 with their towns.
void fillRows(sqlite3* handle) {
    // Surnames are picked by the row index (i % 10), not by the random generator, so each
    // surname's row count is exact rather than drawn.
    static const char* const surnames[] = {"Müller", "Meier",   "Schmidt", "Schön",  "Adler",
                                           "Becker", "O'Brien", "Wagner",  "Keller", "Huber"};
    static const char* const firstNames[] = {"Anna", "Hans", "Eva", "Jens", "Maria", "Marco"};
    // The fixed seed gives the same postcodes and birth dates on each generation, as long as the
    // draws stay in their order: a postcode first, then a day, for each row.
    std::mt19937 random(42);
    // The offset runs from 0 to 32,850 days after 1 January 1930, so birth dates span about 90
    // years.
    std::uniform_int_distribution<int> day(0, 365 * 90);
    std::uniform_int_distribution<int> postcode(70000, 79999);
    const vb::OleDate firstBirth = vb::toOleDate(QDate(1930, 1, 1));
    // One transaction around all 300,000 inserts, so the file is committed once instead of once
    // per statement.
    bench::exec(handle, "BEGIN IMMEDIATE");
    sqlite3_stmt* insert = nullptr;
    // Prepared once and reused for every row; only the bound values change, and Strasse is always
    // a single space.
    bench::check(handle,
                 sqlite3_prepare_v2(handle,
                                    "INSERT INTO Patienten (Nachname, Vorname, Geburtsdatum, PLZ, "
                                    "Ort, Strasse) VALUES (?, ?, ?, ?, ?, ' ')",
                                    -1, &insert, nullptr),
                 "prepare");
    for (int i = 0; i < kPersons; ++i) {
        // Row 1234 gives surnames[4] plus 1234 % 700, that is "Adler534"; row 200 gives
        // "Zander200" because 200 % 100 == 0.
        const QByteArray surname =
            (i % 100 == 0 ? QByteArray("Zander") : QByteArray(surnames[i % 10])) +
            QByteArray::number(i % 700);
        const int plz = postcode(random);
        const QByteArray code = QByteArray::number(plz);
        // Ten postcodes share a town: 74320 to 74329 all give "Town 7432".
        const QByteArray town = "Town " + QByteArray::number(plz / 10);
        // SQLITE_TRANSIENT makes SQLite copy the text, since surname, code and town are destroyed
        // at the end of the iteration; the first names are string literals and can be bound as
        // SQLITE_STATIC.
        sqlite3_bind_text(insert, 1, surname.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, firstNames[i % 6], -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, firstBirth + day(random));
        sqlite3_bind_text(insert, 4, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, town.constData(), -1, SQLITE_TRANSIENT);
        bench::check(handle, sqlite3_step(insert), "insert");
        // The reset lets the same statement run again for the next row, whose values overwrite
        // these bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::exec(handle, "COMMIT");
}

void openDatabase() {
    // Called before each timed loop, so generating or opening the file is never part of the
    // measured time.
    bench::ensureDatabase(databaseFile, fillRows, true);
    bench::useProgramDatabase(databaseFile);
}

// Rows with i % 10 == 2 are never replaced by Zander, whose rows all have i % 10 == 0, so all
// 30,000 of them have a surname beginning with "Schmidt".
void BM_SearchWith30000Hits(benchmark::State& state) {
    openDatabase();
    persons::FrmAdressen& window = persons::frmAdressen();
    int listed = 0;
    for (auto _ : state)
        listed = window.ShowSimilarRecordsX(
            persons::PersonSearchCondition(QStringLiteral("Schmidt"), false, persons::kNoCategory),
            -1, false);
    // The count of the last iteration is reported; each iteration runs the same search.
    state.counters["listed"] = listed;
}
BENCHMARK(BM_SearchWith30000Hits)->Unit(benchmark::kMillisecond);

void BM_ListAllPersons(benchmark::State& state) {
    openDatabase();
    persons::FrmAdressen& window = persons::frmAdressen();
    int listed = 0;
    for (auto _ : state)
        listed = window.ShowSimilarRecordsX(
            persons::PersonSearchCondition(QStringLiteral("*"), false, persons::kNoCategory), -1,
            false);
    state.counters["listed"] = listed;
}
// Runs exactly three iterations.
BENCHMARK(BM_ListAllPersons)->Unit(benchmark::kMillisecond)->Iterations(3);

// The register letter Z matches only the 3,000 Zander rows, the rows with i % 100 == 0.
void BM_RegisterLetter(benchmark::State& state) {
    openDatabase();
    persons::FrmAdressen& window = persons::frmAdressen();
    int listed = 0;
    for (auto _ : state)
        listed = window.ShowSimilarRecordsX(
            persons::PersonSearchCondition(QStringLiteral("Z"), true, persons::kNoCategory), -1,
            false);
    state.counters["listed"] = listed;
}
BENCHMARK(BM_RegisterLetter)->Unit(benchmark::kMillisecond);

void BM_Birthdays30Days(benchmark::State& state) {
    openDatabase();
    qsizetype listed = 0;
    for (auto _ : state)
        listed = persons::ReadBirthdays(core::gDB, kToday, 30).size();
    // The qsizetype result is cast to double for the counter.
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_Birthdays30Days)->Unit(benchmark::kMillisecond);

void BM_PostcodeLookup(benchmark::State& state) {
    openDatabase();
    persons::FrmAdressen& window = persons::frmAdressen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.GetOrtByPLZ(QStringLiteral("74321")));
        // No row has this value, since every generated postcode has five digits.
        benchmark::DoNotOptimize(window.GetOrtByPLZ(QStringLiteral("799999")));  // shortened
    }
}
BENCHMARK(BM_PostcodeLookup)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWidgetBenchmarks(argc, argv);
}
