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

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/database_schema.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_functions.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/format.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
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

void check(sqlite3* handle, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(handle));
}

sqlite3* openPlain(const QString& path, int flags) {
    sqlite3* handle = nullptr;
    check(handle, sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr),
          "open");
    db::registerJetExtensions(handle);
    return handle;
}

void exec(sqlite3* handle, const char* sql) {
    check(handle, sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), sql);
}

long long countRows(const QString& path) {
    if (!QFile::exists(path))
        return -1;
    sqlite3* handle = openPlain(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    long long rows = -1;
    if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM Termine WHERE Status_Id <> 20", -1,
                           &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

void fillRows(sqlite3* handle, int appointments) {
    std::mt19937 random(2026);
    exec(handle, "BEGIN IMMEDIATE");
    sqlite3_stmt* person = nullptr;
    check(handle,
          sqlite3_prepare_v2(handle,
                             "INSERT INTO Patienten (Nachname, Vorname, Geschlecht, Telefon) "
                             "VALUES (?, ?, ?, '0711 4711')",
                             -1, &person, nullptr),
          "prepare person");
    const char* const surnames[] = {"Meier", "Schmidt", "Keller", "Vogel",   "Brandt",
                                    "Wolff", "Lorenz",  "Krüger", "Fischer", "Neumann"};
    const char* const firstNames[] = {"Anna", "Paul", "Eva", "Jonas", "Marie", "Ole", "Greta"};
    for (int p = 0; p < kPersons; ++p) {
        const QByteArray surname =
            (QString::fromUtf8(surnames[p % 10]) + QString::number(p / 10)).toUtf8();
        sqlite3_bind_text(person, 1, surname.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 2, firstNames[p % 7], -1, SQLITE_STATIC);
        sqlite3_bind_int(person, 3, p % 2);
        check(handle, sqlite3_step(person), "insert person");
        sqlite3_reset(person);
    }
    sqlite3_finalize(person);

    sqlite3_stmt* appointment = nullptr;
    check(handle,
          sqlite3_prepare_v2(handle,
                             "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, "
                             "Resources, Info, Farb_Id, Status_Id, Bearbeiter_Id, "
                             "Datum_Bearbeitung, Anwesend, Basic) "
                             "VALUES (?, ?, ?, ?, ?, 0, ?, 1, ?, ?, 0)",
                             -1, &appointment, nullptr),
          "prepare appointment");
    auto add = [&](double begin, double end, int personId, const QByteArray& resources, int status,
                   const char* info, int presence) {
        sqlite3_bind_double(appointment, 1, vb::roundToSecond(begin));
        sqlite3_bind_double(appointment, 2, vb::roundToSecond(end));
        sqlite3_bind_int(appointment, 3, personId);
        sqlite3_bind_text(appointment, 4, resources.constData(), -1, SQLITE_TRANSIENT);
        if (info != nullptr)
            sqlite3_bind_text(appointment, 5, info, -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(appointment, 5);
        sqlite3_bind_int(appointment, 6, status);
        sqlite3_bind_double(appointment, 7, vb::roundToSecond(begin - 3));
        sqlite3_bind_int(appointment, 8, presence);
        check(handle, sqlite3_step(appointment), "insert appointment");
        sqlite3_reset(appointment);
    };

    const int days = appointments / (kResources * kPerResourceAndDay);
    const vb::OleDate first = kShownDay + 30 - days + 1;
    const int lengths[] = {15, 20, 30, 45, 60};
    std::uniform_int_distribution<int> lengthPick(0, 4);
    std::uniform_int_distribution<int> personPick(2, kPersons + 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int d = 0; d < days; ++d) {
        const double day = first + d;
        add(day, day + 0.99, 0, QByteArray(), kDayNoteStatus, "Notiz", 0);
        for (int r = 1; r <= kResources; ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            // Now and then a vacation over the next days, beside the day's appointments.
            if ((d + r * 7) % 97 == 0)
                add(day + 0.5, day + 8 + 0.5, 0, own, 3, "Urlaub", 0);
            double time = day + 7.0 / 24;
            for (int k = 0; k < kPerResourceAndDay; ++k) {
                const double end = time + lengths[lengthPick(random)] * kMinute;
                const bool withPerson = percent(random) < 85;
                const QByteArray resources =
                    percent(random) < 40 ? own + "U" + QByteArray::number(1 + k % kServices) + ";"
                                         : own;
                add(time, end, withPerson ? personPick(random) : 0, resources, withPerson ? 1 : 2,
                    percent(random) < 20 ? "Kontrolle" : nullptr, percent(random) < 10 ? 1 : 0);
                // Later appointments of the day begin a little earlier than the last ended,
                // so that some slots hold two.
                time = end - (percent(random) < 10 ? 5 * kMinute : 0);
                if (time > day + 19.5 / 24)
                    time = day + 7.0 / 24 + k * kMinute;
            }
        }
    }
    sqlite3_finalize(appointment);
    exec(handle, "COMMIT");
}

// Makes the database unless a complete one is there from an earlier run.
void ensureDatabase(int appointments) {
    const QString path = databasePath(appointments);
    const long long expected =
        static_cast<long long>(appointments / (kResources * kPerResourceAndDay)) *
        (kResources * kPerResourceAndDay);
    if (countRows(path) >= expected)
        return;
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    std::fprintf(stderr, "Generating %s ...\n", qPrintable(path));
    db::Database::create(building);
    {
        db::Database database;
        database.open(building);
        core::createDatabaseSchema(database);
    }
    sqlite3* handle = openPlain(building, SQLITE_OPEN_READWRITE);
    exec(handle, "PRAGMA journal_mode = DELETE");
    fillRows(handle, appointments);
    exec(handle, "ANALYZE");
    sqlite3_close(handle);
    QFile::remove(path);
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot move the generated database into place");
}

// The reference model of the generated database: 20 resources on one day-plan page from
// 07:00 to 20:00 in quarters, five services, the statuses and a few colours.
void installModel() {
    refdata::resetReferenceData();
    refdata::ReferenceModel& model = refdata::gReferenceModel;
    model.gColors = QStringList{QStringLiteral("0"), QStringLiteral("FFC0C0"),
                                QStringLiteral("C0FFC0"), QStringLiteral("C0C0FF")};
    model.gColorMax = 3;
    model.gResources.resize(kResources + 1);
    QString pageList;
    for (int r = 1; r <= kResources; ++r) {
        refdata::ResourceRec& resource = model.gResources[r];
        resource.Name = QStringLiteral("Resource %1").arg(r);
        resource.Type = static_cast<quint8>(r % 4);
        resource.ColorId = r % 4;
        resource.Defined = refdata::kTrue;
        resource.Active = refdata::kTrue;
        pageList += QStringLiteral("D%1;").arg(r);
    }
    model.gResourceMax = kResources;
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
    model.gStatuses.resize(refdata::kStatusMax + 1);
    model.gStatusMax = refdata::kStatusMax;
    model.gStatuses[1].Bezeichnung = QStringLiteral("Appointment");
    model.gStatuses[2].Bezeichnung = QStringLiteral("Blocked");
    model.gStatuses[3].Bezeichnung = QStringLiteral("Vacation");
    model.gStatuses[3].No_Pats = refdata::kTrue;
    model.gStatuses[kDayNoteStatus].Hidden = refdata::kTrue;
    model.gDayNoteStatusId = kDayNoteStatus;
    model.gOperators.resize(2);
    model.gWeekdays.resize(8);
    model.gTermPerson = QStringLiteral("Patient");
    refdata::PageRec page;
    page.Name = QStringLiteral("Day");
    page.Resources = pageList;
    page.TableTimeDiff = 15;
    page.ZeitBeginn = 7.0 / 24;
    page.ZeitEnde = 20.0 / 24;
    model.gPages = {page};
}

// The calendar window laid out for the day plan of the shown day.
calendar::FrmTerminliste& window() {
    static calendar::FrmTerminliste* w = [] {
        core::setTextLanguage(QStringLiteral("EN"));
        core::gTimeFormat = QStringLiteral("hh:nn");
        core::gDateFormat = QStringLiteral("dd.mm.yyyy");
        core::gNormalTerminColor = 0xEEEEEE;
        core::gAppointmentinfo_im_Tagesplan = true;
        core::gFillSubsequentCelldetails = 1;
        core::gTelefon_im_Tagesplan = true;
        installModel();
        auto* frm = new calendar::FrmTerminliste();
        frm->resize(1600, 1000);
        frm->StdRowHeight = 240;
        frm->TabStrip1->addTab(QStringLiteral("Day"));
        frm->TabStrip1->setTabData(0, 0);
        frm->CurrentPageId = 0;
        timeslot::InitDayTable(*frm, -1);
        core::gCurrentDate = kShownDay;
        frm->tbFormDate->setText(
            vb::Format(vb::Variant::fromDate(kShownDay), QStringLiteral("dd.mm.yyyy")));
        return frm;
    }();
    return *w;
}

void useDatabase(int appointments) {
    ensureDatabase(appointments);
    const QString path = databasePath(appointments);
    if (core::gDB.isOpen() && core::gDB.name() == path)
        return;
    core::gDB.close();
    core::gDB.open(path);
    core::gDBAssigned = true;
    core::gDBIsOpen = true;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
