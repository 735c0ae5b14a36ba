// The two overlap queries that every day plan refresh and every booking run, on a
// database of 1,000,000 appointments of 40 resources over eight years: the day plan (one
// day, all resources, joined with the persons) and the collision check (one resource, one
// hour). Each is measured through the database layer (Jet SQL, translated, recordset) and
// through plain sqlite3 with the equivalent SQL; the plain variants without the overlap
// filter, and with the long appointments found through Datum_Ende instead of their own
// index, show what the schema's indexes save.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <random>

#include "core/termine_overlap.h"
#include "platform/db/database.h"
#include "platform/vb/ole_date.h"
#include "support/fixture_database.h"

namespace {

constexpr int kAppointments = 1000000;
constexpr int kResources = 40;
constexpr int kPersons = 100000;
constexpr int kDayNoteStatus = 20;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kTolerance = 0.00002;

// The day the data calls today: seven years of history before it, one year ahead.
const vb::OleDate kToday = vb::toOleDate(QDate(2024, 6, 12));
constexpr int kCollisionResource = 17;

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_db_queries_v5.mdb"));

// Resources, persons and appointments: each resource works Monday to Friday from 8:00,
// twelve appointments of 15 to 60 minutes with short gaps, most with a person and some
// with a service; every resource takes a vacation of one to two weeks every two months;
// every day has a day note.
void fillRows(sqlite3* handle) {
    std::mt19937 random(2024);
    bench::exec(handle, "BEGIN IMMEDIATE");
    sqlite3_stmt* resource = nullptr;
    bench::check(
        handle,
        sqlite3_prepare_v2(handle,
                           "INSERT INTO DocRooms (Kennummer, Name, Type, myOrder, Farb_id) "
                           "VALUES (?, ?, ?, ?, 0)",
                           -1, &resource, nullptr),
        "prepare resource");
    for (int r = 1; r <= kResources; ++r) {
        const QByteArray name = QStringLiteral("Resource %1").arg(r).toUtf8();
        sqlite3_bind_int(resource, 1, r);
        sqlite3_bind_text(resource, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(resource, 3, r % 4);
        sqlite3_bind_int(resource, 4, r);
        bench::check(handle, sqlite3_step(resource), "insert resource");
        sqlite3_reset(resource);
    }
    sqlite3_finalize(resource);

    bench::insertPersons(handle,
                         "INSERT INTO Patienten (Nachname, Vorname, Firma, Geschlecht) "
                         "VALUES (?, ?, NULL, ?)",
                         kPersons);

    bench::AppointmentWriter writer(handle);
    int written = 0;
    auto add = [&](double begin, double end, int personId, const QByteArray& resources, int status,
                   const char* info) {
        writer.add(begin, end, personId, resources, status, info, 0);
        ++written;
    };

    const int lengths[] = {15, 20, 30, 45, 60};
    std::uniform_int_distribution<int> lengthPick(0, 4);
    std::uniform_int_distribution<int> gap(0, 2);
    std::uniform_int_distribution<int> personPick(2, kPersons + 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> vacationDays(5, 14);
    std::vector<double> vacationUntil(kResources + 1, 0.0);

    for (double day = kToday - 7 * 365; written < kAppointments; day += 1) {
        const int weekday = vb::oleToDate(day).dayOfWeek();
        if (weekday >= 6)
            continue;
        add(day, day + 0.99, 0, QByteArray(), kDayNoteStatus, "Notiz");
        for (int r = 1; r <= kResources && written < kAppointments; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            if (day < vacationUntil[r])
                continue;
            if ((int(day) + r * 3) % 61 == 0) {
                const int days = vacationDays(random);
                vacationUntil[r] = day + days;
                add(day, day + days, 0, own, 3, "Urlaub");
                continue;
            }
            double time = day + 8.0 / 24;
            for (int k = 0; k < 12 && written < kAppointments; ++k) {
                time += gap(random) * 5 * kMinute;
                const double end = time + lengths[lengthPick(random)] * kMinute;
                const bool withPerson = percent(random) < 85;
                const QByteArray resources =
                    percent(random) < 40 ? own + "U" + QByteArray::number(1 + k % 5) + ";" : own;
                add(time, end, withPerson ? personPick(random) : 0, resources, withPerson ? 1 : 2,
                    percent(random) < 20 ? "Kontrolle" : nullptr);
                time = end;
            }
        }
    }
    bench::exec(handle, "COMMIT");
}

// Makes the database unless a complete one is there from an earlier run.
void ensureDatabase() {
    bench::ensureDatabase(databaseFile, fillRows, false, "SELECT count(*) FROM Termine",
                          kAppointments);
}

QString jetDate(vb::OleDate value) {
    return vb::oleToDateTime(value).toString(QStringLiteral("'#'MM/dd/yyyy HH:mm:ss'#'"));
}

// The window of each query.
struct Window {
    double start;
    double end;
};
const Window kDayPlan{kToday + 7.5 / 24, kToday + 18.0 / 24};
const Window kCollision{kToday + 10.0 / 24, kToday + 11.0 / 24};

// The queries as the views and the booking write them, in Jet SQL.
QString jetDayPlan() {
    return "SELECT Termine.Kennummer AS Kennummer, Patient_Id, Termine.Name AS TName, "
           "Termine.Info AS Info, Status_Id, Anwesend, Farb_Id, Datum_Beginn, Datum_Ende, "
           "Datum_Bearbeitung, Resources, Basic, Firma, Nachname, Vorname, Geschlecht FROM "
           "(Termine LEFT JOIN Patienten ON Termine.Patient_Id = Patienten.Kennummer) WHERE "
           "Datum_Beginn <= " +
           jetDate(kDayPlan.end) + " AND Datum_Ende > " + jetDate(kDayPlan.start) +
           " AND Status_id <> 20 AND " + core::TermineOverlapFilter(kDayPlan.start, kDayPlan.end) +
           " ORDER BY ABS(Basic) DESC, Datum_Beginn ASC, Datum_Ende DESC, Datum_Bearbeitung ASC;";
}

QString jetCollision() {
    return "SELECT Termine.Kennummer, Resources, Status_Id, Patient_Id, Patienten.Nachname AS "
           "PatientName FROM (Termine LEFT JOIN Patienten ON Termine.Patient_Id = "
           "Patienten.Kennummer) WHERE Datum_Beginn < " +
           jetDate(kCollision.end - kTolerance) + " AND Datum_Ende > " +
           jetDate(kCollision.start + kTolerance) + " AND (Resources LIKE '*D" +
           QString::number(kCollisionResource) + ";*') AND Status_id <> 20 AND " +
           core::TermineOverlapFilter(kCollision.start, kCollision.end) +
           " ORDER BY Datum_Beginn ASC;";
}

// The same in plain SQLite, with the window's bounds bound as ?1 (end) and ?2 (start) and
// those of the filter without its long-row indexes as ?3 to ?5. `filter` is the filter's
// text, empty for none.
enum class Filter { Indexed, LongRowsByEnd, None };

QString filterSql(Filter filter, Window window) {
    switch (filter) {
        case Filter::Indexed:
            return " AND " + core::TermineOverlapFilter(window.start, window.end);
        case Filter::LongRowsByEnd:  // "+" keeps the filtered index out of the plan
            return " AND Termine.Kennummer IN (SELECT Kennummer FROM Termine WHERE "
                   "(Datum_Beginn > ?3 AND Datum_Beginn < ?4 AND Datum_Ende > ?5) OR "
                   "(+Datum_Ende - Datum_Beginn > 1 AND Datum_Ende > ?5))";
        case Filter::None:
            return QString();
    }
    return QString();
}

QString plainDayPlan(Filter filter) {
    const Window window = kDayPlan;
    return "SELECT Termine.Kennummer, Patient_Id, Termine.Name, Termine.Info, Status_Id, "
           "Anwesend, Farb_Id, Datum_Beginn, Datum_Ende, Datum_Bearbeitung, Resources, Basic, "
           "Firma, Nachname, Vorname, Geschlecht FROM Termine LEFT JOIN Patienten ON "
           "Termine.Patient_Id = Patienten.Kennummer WHERE Datum_Beginn <= ?1 AND Datum_Ende > "
           "?2 AND Status_Id <> 20" +
           filterSql(filter, window) +
           " ORDER BY abs(Basic) DESC, Datum_Beginn ASC, Datum_Ende DESC, Datum_Bearbeitung ASC";
}

QString plainCollision(Filter filter) {
    const Window window = kCollision;
    return "SELECT Termine.Kennummer, Resources, Status_Id, Patient_Id, Patienten.Nachname FROM "
           "Termine LEFT JOIN Patienten ON Termine.Patient_Id = Patienten.Kennummer WHERE "
           "Datum_Beginn < ?1 AND Datum_Ende > ?2 AND Resources LIKE '%D" +
           QString::number(kCollisionResource) + ";%' AND Status_Id <> 20" +
           filterSql(filter, window) + " ORDER BY Datum_Beginn ASC";
}

void runLayer(benchmark::State& state, const QString& jetSql) {
    db::Database database;
    database.open(databaseFile);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        db::Recordset result = database.openRecordset(jetSql, db::RecordsetType::ForwardOnly);
        for (; !result.eof(); result.moveNext()) {
            benchmark::DoNotOptimize(result.fields(0).value());
            benchmark::DoNotOptimize(result.fields(3).value());
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

void runPlain(benchmark::State& state, const QString& sql, Window window, double inclusiveEnd,
              double exclusiveStart) {
    // Without SQLite's lock around every call, as the program opens its connections.
    sqlite3* handle = bench::openPlain(databaseFile, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    bench::check(handle, sqlite3_prepare_v2(handle, text.constData(), -1, &statement, nullptr),
                 "prepare");
    const int parameters = sqlite3_bind_parameter_count(statement);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        sqlite3_bind_double(statement, 1, inclusiveEnd);
        sqlite3_bind_double(statement, 2, exclusiveStart);
        if (parameters >= 5) {
            sqlite3_bind_double(statement, 3, window.start - core::kLongAppointmentDays - kMinute);
            sqlite3_bind_double(statement, 4, window.end + kMinute);
            sqlite3_bind_double(statement, 5, window.start - kMinute);
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 3));
            ++rows;
        }
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    state.counters["rows"] = rows;
}

void BM_DayPlan_Layer(benchmark::State& state) {
    runLayer(state, jetDayPlan());
}
void BM_DayPlan_Sqlite(benchmark::State& state) {
    runPlain(state, plainDayPlan(Filter::Indexed), kDayPlan, kDayPlan.end, kDayPlan.start);
}
void BM_DayPlan_SqliteLongRowsByEnd(benchmark::State& state) {
    runPlain(state, plainDayPlan(Filter::LongRowsByEnd), kDayPlan, kDayPlan.end, kDayPlan.start);
}
void BM_DayPlan_SqliteUnfiltered(benchmark::State& state) {
    runPlain(state, plainDayPlan(Filter::None), kDayPlan, kDayPlan.end, kDayPlan.start);
}
void BM_Collision_Layer(benchmark::State& state) {
    runLayer(state, jetCollision());
}
void BM_Collision_Sqlite(benchmark::State& state) {
    runPlain(state, plainCollision(Filter::Indexed), kCollision, kCollision.end - kTolerance,
             kCollision.start + kTolerance);
}
void BM_Collision_SqliteLongRowsByEnd(benchmark::State& state) {
    runPlain(state, plainCollision(Filter::LongRowsByEnd), kCollision, kCollision.end - kTolerance,
             kCollision.start + kTolerance);
}
void BM_Collision_SqliteUnfiltered(benchmark::State& state) {
    runPlain(state, plainCollision(Filter::None), kCollision, kCollision.end - kTolerance,
             kCollision.start + kTolerance);
}

BENCHMARK(BM_DayPlan_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayPlan_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayPlan_SqliteLongRowsByEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayPlan_SqliteUnfiltered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Collision_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Collision_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Collision_SqliteLongRowsByEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Collision_SqliteUnfiltered)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_db_queries", ensureDatabase);
}
