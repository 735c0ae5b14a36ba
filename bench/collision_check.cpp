// The collision check of the appointment window, as every change of a field and every
// step of the free-slot search runs it: on a database of 2,000,000 appointments of 50
// resources over thirteen years, one hour on two ticked resources, joined with the
// persons and judged row by row. The statement's plan is printed before the runs; it must
// read index ranges of Termine, never scan the table.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "booking/collision_check.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/db/sql/jet_translator.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/fixture_database.h"
#include "support/reference_fixture.h"

namespace {

constexpr int kAppointments = 2000000;
constexpr int kResources = 50;
constexpr int kPersons = 100000;
constexpr double kMinute = 1.0 / 1440.0;

// The day the data calls today: twelve years of history before it, one year ahead.
const vb::OleDate kToday = vb::toOleDate(QDate(2024, 6, 12));

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_collision_check_v1.mdb"));

// Each resource works Monday to Friday from 8:00: twelve appointments of 15 to 60 minutes
// with short gaps, most with a person, some with a service; every two months a vacation
// of one to two weeks.
void fillRows(sqlite3* handle) {
    std::mt19937 random(2026);
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::insertPersons(handle,
                         "INSERT INTO Patienten (Nachname, Vorname, Firma, Geschlecht) "
                         "VALUES (?, ?, NULL, ?)",
                         kPersons);
    bench::AppointmentWriter writer(handle);
    const int lengths[] = {15, 20, 30, 45, 60};
    std::uniform_int_distribution<int> lengthPick(0, 4);
    std::uniform_int_distribution<int> gap(0, 2);
    std::uniform_int_distribution<int> personPick(2, kPersons + 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> vacationDays(5, 14);
    std::vector<double> vacationUntil(kResources + 1, 0.0);
    int written = 0;
    for (double day = kToday - 12 * 365; written < kAppointments; day += 1) {
        if (vb::oleToDate(day).dayOfWeek() >= 6) {
            continue;
        }
        for (int r = 1; r <= kResources && written < kAppointments; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            if (day < vacationUntil[r]) {
                continue;
            }
            if ((int(day) + r * 3) % 61 == 0) {
                vacationUntil[r] = day + vacationDays(random);
                writer.add(day, vacationUntil[r], 0, own, 3, "Urlaub", 0);
                ++written;
                continue;
            }
            double time = day + 8.0 / 24;
            for (int k = 0; k < 12 && written < kAppointments; ++k) {
                time += gap(random) * 5 * kMinute;
                const double end = time + lengths[lengthPick(random)] * kMinute;
                const bool withPerson = percent(random) < 85;
                const QByteArray resources =
                    percent(random) < 40 ? own + "U" + QByteArray::number(1 + k % 5) + ";" : own;
                writer.add(time, end, withPerson ? personPick(random) : 0, resources,
                           withPerson ? 1 : 2, nullptr, 0);
                ++written;
                time = end;
            }
        }
    }
    bench::exec(handle, "COMMIT");
}

// Resources 1 to 50 and services 1 to 5, all active; types 1 to 3.
void installModel() {
    refdata::ReferenceModel model;
    bench::defineResources(model, kResources);
    model.gMethods.resize(6);
    for (int m = 1; m <= 5; ++m) {
        model.gMethods[m].Name = QStringLiteral("Service %1").arg(m);
        model.gMethods[m].kurz = QStringLiteral("S%1").arg(m);
        model.gMethods[m].Defined = refdata::kTrue;
        model.gMethods[m].Active = refdata::kTrue;
    }
    model.gMethodMax = 5;
    model.gStatuses[1].Bezeichnung = QStringLiteral("normal");
    model.gStatuses[2].Bezeichnung = QStringLiteral("free");
    model.gStatuses[3].Bezeichnung = QStringLiteral("vacation");
    model.gDayNoteStatusId = refdata::kDayNoteStatusId;
    refdata::gReferenceModel = model;
}

booking::CollisionRequest request(double hour, bool withPerson = true) {
    booking::CollisionRequest r;
    r.begin = kToday - 30 + hour / 24;
    r.end = r.begin + 1.0 / 24;
    r.ticked = {17, 18};
    r.patId = 4711;
    r.patText = QStringLiteral("Person 4711");
    r.patSimultaneousProhibit = withPerson;
    return r;
}

// The plan SQLite makes for the check's statement; aborts the run when it scans Termine.
bool printPlan() {
    const core::SqlCondition query = booking::CollisionQuery(request(10));
    sqlite3* handle = bench::openPlain(databaseFile, SQLITE_OPEN_READONLY);
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + db::translateJetSql(query.where).sql).toUtf8();
    sqlite3_stmt* statement = nullptr;
    bench::check(handle, sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr),
                 "prepare plan");
    bool scans = false;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QString step =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
        std::printf("plan: %s\n", qPrintable(step));
        scans = scans || step.startsWith(QStringLiteral("SCAN Termine"));
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return !scans;
}

// One check per run, the hour moving through the day as the free-slot search steps; with
// argument 1 the person's own double booking is checked as well.
void BM_CollisionCheck(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile);
    int step = 0;
    int collisions = 0;
    for (auto _ : state) {
        const booking::CollisionResult result = booking::CheckCollisions(
            database, request(8 + (step++ % 36) * 0.25, state.range(0) != 0));
        collisions += result.HasCollisions ? 1 : 0;
        benchmark::DoNotOptimize(result.CollisionText);
    }
    state.counters["colliding"] =
        benchmark::Counter(collisions, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_CollisionCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_collision_check", [] {
        bench::ensureDatabase(databaseFile, fillRows, false, "SELECT count(*) FROM Termine",
                              kAppointments);
        core::setTextLanguage(QStringLiteral("EN"));
        installModel();
        if (!printPlan())
            throw std::runtime_error("the check scans Termine");
    });
}
