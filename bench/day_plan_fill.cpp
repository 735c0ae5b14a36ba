// The day plan's refresh: 20 resource columns, 15-minute slots from 07:00 to 20:00, and
// 400 appointments on the day shown, from a database of 100,000 and of 2,000,000
// appointments (every day of the database holds the same 400, plus a day note and now
// and then a resource's vacation of one to two weeks). Measured: the whole fill
// (Fill_DayTable: the day note, the query, the cells, colours and fonts of every slot of
// every appointment, the print lines, one repaint) and the query alone, read through.
// The time should not grow with the size of the database.
//
// The databases are generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <random>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/format.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/calendar_fixture.h"
#include "support/fixture_database.h"
#include "support/widget_benchmarks.h"
#include "views/timeslot/day_plan_fill.h"
#include "views/timeslot/day_plan_layout.h"

namespace {

constexpr int kResources = 20;
constexpr int kPerResourceAndDay = 20;  // 400 appointments a day
constexpr int kPersons = 50000;
constexpr int kServices = 5;
constexpr int kDayNoteStatus = 20;
constexpr double kMinute = 1.0 / 1440.0;

// The day shown; every database ends 30 days after it.
const vb::OleDate kShownDay = vb::toOleDate(QDate(2026, 3, 11));

QString databasePath(int appointments) {
    return QDir::temp().filePath(QStringLiteral("vesk_bench_day_plan_%1_v1.mdb").arg(appointments));
}

void fillRows(sqlite3* handle, int appointments) {
    std::mt19937 random(2026);
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::insertPersons(handle,
                         "INSERT INTO Patienten (Nachname, Vorname, Geschlecht, Telefon) "
                         "VALUES (?, ?, ?, '0711 4711')",
                         kPersons);

    bench::AppointmentWriter writer(handle);

    const int days = appointments / (kResources * kPerResourceAndDay);
    const vb::OleDate first = kShownDay + 30 - days + 1;
    const int lengths[] = {15, 20, 30, 45, 60};
    std::uniform_int_distribution<int> lengthPick(0, 4);
    std::uniform_int_distribution<int> personPick(2, kPersons + 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int d = 0; d < days; ++d) {
        const double day = first + d;
        writer.add(day, day + 0.99, 0, QByteArray(), kDayNoteStatus, "Notiz", 0);
        for (int r = 1; r <= kResources; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            // Now and then a vacation over the next days, beside the day's appointments.
            if ((d + r * 7) % 97 == 0)
                writer.add(day + 0.5, day + 8 + 0.5, 0, own, 3, "Urlaub", 0);
            double time = day + 7.0 / 24;
            for (int k = 0; k < kPerResourceAndDay; ++k) {
                const double end = time + lengths[lengthPick(random)] * kMinute;
                const bool withPerson = percent(random) < 85;
                const QByteArray resources =
                    percent(random) < 40 ? own + "U" + QByteArray::number(1 + k % kServices) + ";"
                                         : own;
                writer.add(time, end, withPerson ? personPick(random) : 0, resources,
                           withPerson ? 1 : 2, percent(random) < 20 ? "Kontrolle" : nullptr,
                           percent(random) < 10 ? 1 : 0);
                // Later appointments of the day begin a little earlier than the last ended,
                // so that some slots hold two.
                time = end - (percent(random) < 10 ? 5 * kMinute : 0);
                if (time > day + 19.5 / 24)
                    time = day + 7.0 / 24 + k * kMinute;
            }
        }
    }
    bench::exec(handle, "COMMIT");
}

// Makes the database unless a complete one is there from an earlier run.
void ensureDatabase(int appointments) {
    const QString path = databasePath(appointments);
    const long long expected =
        static_cast<long long>(appointments / (kResources * kPerResourceAndDay)) *
        (kResources * kPerResourceAndDay);
    if (bench::countRows(path, "SELECT count(*) FROM Termine WHERE Status_Id <> 20") >= expected)
        return;
    bench::buildDatabase(
        path, [&](sqlite3* handle) { fillRows(handle, appointments); }, true);
}

// The reference model of the generated database: 20 resources on one day-plan page from
// 07:00 to 20:00 in quarters, five services, the statuses and a few colours.
void installModel() {
    const QString pageList = bench::installBaseModel(kResources, kDayNoteStatus);
    refdata::ReferenceModel& model = refdata::gReferenceModel;
    model.gMethods.resize(kServices + 1);
    for (int m = 1; m <= kServices; ++m) {
        refdata::MethodRec& method = model.gMethods[m];
        method.Name = QStringLiteral("Service %1").arg(m);
        method.kurz = QStringLiteral("S%1").arg(m);
        method.Farb_id = static_cast<qint16>(m % 3);
        method.Defined = refdata::kTrue;
        method.Active = refdata::kTrue;
    }
    model.gMethodMax = kServices;
    model.gStatuses[2].Bezeichnung = QStringLiteral("Blocked");
    model.gStatuses[3].Bezeichnung = QStringLiteral("Vacation");
    model.gStatuses[3].No_Pats = refdata::kTrue;
    model.gOperators.resize(2);
    bench::installDayPlanPage(pageList);
}

// The calendar window laid out for the day plan of the shown day.
calendar::FrmTerminliste& window() {
    static calendar::FrmTerminliste* w = [] {
        bench::setViewPreferences();
        core::gTelefon_im_Tagesplan = true;
        installModel();
        return bench::newDayPlanWindow(kShownDay);
    }();
    return *w;
}

void useDatabase(int appointments) {
    ensureDatabase(appointments);
    bench::useProgramDatabase(databasePath(appointments));
}

void BM_DayPlanFill(benchmark::State& state) {
    useDatabase(static_cast<int>(state.range(0)));
    calendar::FrmTerminliste& w = window();
    for (auto _ : state)
        timeslot::Fill_DayTable(w, 0, -1);
    state.counters["printLines"] = w.PrintLines.size() - 1;
}
BENCHMARK(BM_DayPlanFill)->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_DayPlanQuery(benchmark::State& state) {
    useDatabase(static_cast<int>(state.range(0)));
    window();
    const QString sql = timeslot::DayPlanQuery(kShownDay, 0, -1, -1, false, false);
    int rows = 0;
    for (auto _ : state) {
        db::Recordset rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly);
        rows = 0;
        for (; !rs.eof(); rs.moveNext()) {
            benchmark::DoNotOptimize(rs.value(QStringLiteral("Datum_Beginn")));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DayPlanQuery)->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWidgetBenchmarks(argc, argv);
}
