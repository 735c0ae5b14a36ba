// The refresh of the week views over a fully booked calendar: 10 resources, each booked
// with half-hour appointments from 07:00 to 20:00 on every day (26 a day, every slot of
// the 15-minute grid taken), over 60 days and over 730 days around the shown date (about
// 16,000 and 190,000 appointments). Measured:
//   - the week of one resource over 29 days (DisplayDays 28): 754 appointments placed
//     into 29 day columns of 53 slot rows;
//   - the one-week plan of the 10 resources: 1,820 appointments placed into 70 columns.
// Each run is the whole fill as the refresh timer runs it (query, cells, colours, fonts,
// print lines, fitting, one repaint). The time should not grow with the history.
//
// The databases are generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>

#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/format.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/calendar_fixture.h"
#include "support/fixture_database.h"
#include "support/widget_benchmarks.h"
#include "views/timeslot/one_week_plan.h"
#include "views/timeslot/resource_week.h"

namespace {

constexpr int kResources = 10;
constexpr int kPersons = 5000;
constexpr int kDayNoteStatus = 20;
constexpr double kMinute = 1.0 / 1440.0;
constexpr int kWeekPage = 0;
constexpr int kResourceWeekPage = 1;

// The Monday shown, in the middle of every database.
const vb::OleDate kShownDay = vb::toOleDate(QDate(2026, 3, 9));

QString databasePath(int days) {
    return bench::tempFile(QStringLiteral("vesk_bench_week_fill_%1_v2.mdb").arg(days));
}

void fillRows(sqlite3* handle, int days) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    sqlite3_stmt* person = nullptr;
    bench::check(
        handle,
        sqlite3_prepare_v2(handle, "INSERT INTO Patienten (Nachname, Vorname) VALUES (?, ?)", -1,
                           &person, nullptr),
        "prepare person");
    for (int p = 0; p < kPersons; ++p) {
        const QByteArray surname = "Name" + QByteArray::number(p);
        sqlite3_bind_text(person, 1, surname.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 2, "Eva", -1, SQLITE_STATIC);
        bench::check(handle, sqlite3_step(person), "insert person");
        sqlite3_reset(person);
    }
    sqlite3_finalize(person);

    sqlite3_stmt* appointment = nullptr;
    bench::check(handle,
                 sqlite3_prepare_v2(handle,
                                    "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, "
                                    "Resources, Info, Status_Id, Datum_Bearbeitung, Anwesend) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                    -1, &appointment, nullptr),
                 "prepare appointment");
    const vb::OleDate first = kShownDay - days / 2;
    int counter = 0;
    for (int d = 0; d < days; ++d) {
        const double day = first + d;
        for (int r = 1; r <= kResources; ++r) {
            const QByteArray resources =
                "D" + QByteArray::number(r) + ";" + (r % 3 == 0 ? QByteArray("U1;") : QByteArray());
            for (int k = 0; k < 26; ++k) {
                const double begin = day + 7.0 / 24 + k * 30 * kMinute;
                ++counter;
                sqlite3_bind_double(appointment, 1, vb::roundToSecond(begin));
                sqlite3_bind_double(appointment, 2, vb::roundToSecond(begin + 30 * kMinute));
                sqlite3_bind_int(appointment, 3, counter % 10 == 0 ? 0 : 2 + counter % kPersons);
                sqlite3_bind_text(appointment, 4, resources.constData(), -1, SQLITE_TRANSIENT);
                if (counter % 5 == 0)
                    sqlite3_bind_text(appointment, 5, "Kontrolle", -1, SQLITE_STATIC);
                else
                    sqlite3_bind_null(appointment, 5);
                sqlite3_bind_int(appointment, 6, counter % 10 == 0 ? 2 : 1);
                sqlite3_bind_double(appointment, 7, vb::roundToSecond(begin - 3));
                sqlite3_bind_int(appointment, 8, counter % 7 == 0 ? 1 : 0);
                bench::check(handle, sqlite3_step(appointment), "insert appointment");
                sqlite3_reset(appointment);
            }
        }
    }
    sqlite3_finalize(appointment);
    bench::exec(handle, "COMMIT");
}

// Makes the database unless it is there from an earlier run.
void ensureDatabase(int days) {
    bench::ensureDatabase(
        databasePath(days), [&](sqlite3* handle) { fillRows(handle, days); }, true);
}

// 10 resources; a one-week page of all of them and a page of the week of one resource
// over 29 days, both from 07:00 to 20:00 in quarters; every weekday worked.
void installModel() {
    const QString pageList = bench::installBaseModel(kResources, kDayNoteStatus);
    refdata::ReferenceModel& model = refdata::gReferenceModel;
    model.gMethods.resize(2);
    model.gMethods[1].Name = QStringLiteral("Massage");
    model.gMethods[1].kurz = QStringLiteral("Mas");
    model.gMethods[1].Farb_id = 2;
    model.gMethods[1].Defined = refdata::kTrue;
    model.gMethods[1].Active = refdata::kTrue;
    model.gMethodMax = 1;
    model.gStatuses[2].Bezeichnung = QStringLiteral("Free");
    model.gOperators.resize(1);
    for (int weekday = 1; weekday <= 7; ++weekday)
        model.gWeekdays[weekday].Enabled = refdata::kTrue;
    refdata::PageRec week;
    week.Name = QStringLiteral("Week");
    week.Resources = pageList;
    week.PageType = 9;
    week.TableTimeDiff = 15;
    week.ZeitBeginn = 7.0 / 24;
    week.ZeitEnde = 20.0 / 24;
    refdata::PageRec resourceWeek = week;
    resourceWeek.Name = QStringLiteral("Resource week");
    resourceWeek.Resources = QStringLiteral("D1;");
    resourceWeek.PageType = 8;
    resourceWeek.DisplayDays = 28;
    model.gPages = {week, resourceWeek};
    model.gSlotMinutes = 15;
    model.gDayStart = week.ZeitBeginn;
    model.gDayEnd = week.ZeitEnde;
}

calendar::FrmTerminliste& window() {
    static calendar::FrmTerminliste* w = [] {
        bench::setViewPreferences();
        core::gDayMonthFormat = QStringLiteral("dd.mm");
        installModel();
        return bench::newCalendarWindow({QStringLiteral("Week"), QStringLiteral("Resource week")},
                                        kShownDay);
    }();
    return *w;
}

void useDatabase(int days) {
    ensureDatabase(days);
    bench::useProgramDatabase(databasePath(days));
}

void BM_ResourceWeek29Days(benchmark::State& state) {
    useDatabase(static_cast<int>(state.range(0)));
    calendar::FrmTerminliste& w = window();
    w.CurrentPageId = kResourceWeekPage;
    timeslot::InitResourceWeekTable(w, QStringLiteral("D1;"));
    for (auto _ : state)
        timeslot::Fill_ResourceWeekTable(w, 1);
    state.counters["dayColumns"] = w.grid().cols() - 1;
    state.counters["printLines"] = w.PrintLines.size() - 1;
}
BENCHMARK(BM_ResourceWeek29Days)->Arg(60)->Arg(730)->Unit(benchmark::kMillisecond);

void BM_OneWeekPlan10Resources(benchmark::State& state) {
    useDatabase(static_cast<int>(state.range(0)));
    calendar::FrmTerminliste& w = window();
    w.CurrentPageId = kWeekPage;
    timeslot::InitWeekTable(w, -1);
    for (auto _ : state)
        timeslot::Fill_WeekTable(w, -1);
    state.counters["columns"] = w.grid().cols() - 1;
    state.counters["printLines"] = w.PrintLines.size() - 1;
}
BENCHMARK(BM_OneWeekPlan10Resources)->Arg(60)->Arg(730)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWidgetBenchmarks(argc, argv);
}
