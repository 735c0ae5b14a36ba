// The day plan and the database work around it, on files of 100,000 and 2,000,000
// appointments written in the order in which they were booked (so a day's rows lie
// scattered over the file): 20 resource columns, 15-minute slots from 07:00 to 20:00, and
// 400 appointments on every day, a day note, now and then a resource's vacation or longer
// absence. Measured:
//   - the refresh of the day shown (Fill_DayTable: the day note, the query, the cells,
//     colours and fonts of every slot of every appointment, the print lines, one
//     repaint), warm and after another workstation's commit, with the page-cache misses;
//   - the same refresh of a page of ten of the resources, which reads its appointments
//     through its resource condition and the day's other lists to find unreadable ones;
//   - the database opened anew and the first day plan filled, with the statements run;
//   - the day-plan query of a new day each iteration (new text), near the shown day and
//     seven years back, through the layer and through plain sqlite3;
//   - one appointment added through a dynaset on the whole appointment table.
// The time should not grow with the size of the database or the age of the day.
//
// The databases are generated once into the temporary folder and reused by later runs.
// VESK_BENCH_FOLDER names another folder for them, for example the simulated network
// share (the delayfs tool): with VESK_BENCH_SHARE_CONTROL naming the share's control file
// the benchmarks count its delayed calls. Copy the files there first; building them on
// the share takes long.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <random>
#include <stdexcept>
#include <vector>

#include "booking/save_termin.h"
#include "booking/termin_statement.h"
#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/sql/jet_translator.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/format.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/calendar_fixture.h"
#include "support/first_use.h"
#include "support/fixture_database.h"
#include "support/practice_fixture.h"
#include "support/share_calls.h"
#include "support/widget_benchmarks.h"
#include "views/timeslot/day_plan_fill.h"
#include "views/timeslot/day_plan_layout.h"

namespace {

constexpr int kResources = bench::kPracticeResources;
constexpr double kMinute = 1.0 / 1440.0;
constexpr int kLarge = bench::kPracticeLarge;

// The day shown; every database reaches 200 days past it.
const vb::OleDate kShownDay = bench::practiceShownDay();

// The practice's database of `appointments` rows, made when missing.
QString databasePath(int appointments) {
    static QHash<int, QString> paths;  // looking at the file on a share takes a while
    auto found = paths.constFind(appointments);
    if (found == paths.constEnd())
        found = paths.insert(appointments, bench::practiceFixture(appointments));
    return *found;
}

// The practice's reference model with one day-plan page of its 20 resources from 07:00 to
// 20:00 in quarters.
void installModel() {
    bench::installDayPlanPage(bench::installPracticeModel());
}

// The calendar window laid out for the day plan of the shown day.
calendar::FrmTerminliste& window() {
    static calendar::FrmTerminliste* w = [] {
        bench::setViewPreferences();
        core::gTelefon_im_Tagesplan = true;
        installModel();
        calendar::FrmTerminliste* shown = bench::newDayPlanWindow(kShownDay);
        // Shown, so that each fill paints it as it does on the screen.
        shown->show();
        return shown;
    }();
    return *w;
}

void useDatabase(int appointments) {
    bench::useProgramDatabase(databasePath(appointments));
}

// The day plan filled and painted at once (the window asks for its paint a few milliseconds
// after a change, which a benchmark never waits for).
void fillAndPaint(calendar::FrmTerminliste& w) {
    timeslot::Fill_DayTable(w, 0, -1);
    w.repaint();
}

// Misses of the page cache of the program's connection since the last call.
int pageMisses() {
    int current = 0;
    int highest = 0;
    sqlite3_db_status(db::connectionOf(core::gDB).handle(), SQLITE_DBSTATUS_CACHE_MISS, &current,
                      &highest, 1);
    return current;
}

// The refresh of the day shown, after one to warm the cache: no page should be read again.
// The delayed calls of the simulated share per iteration, when the file lies on one.
benchmark::Counter perIteration(quint64 count) {
    return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
}

void BM_DayPlanFill(benchmark::State& state) {
    useDatabase(static_cast<int>(state.range(0)));
    calendar::FrmTerminliste& w = window();
    timeslot::Fill_DayTable(w, 0, -1);
    pageMisses();
    const quint64 callsBefore = bench::shareCalls();
    for (auto _ : state)
        fillAndPaint(w);
    state.counters["printLines"] = w.PrintLines.size() - 1;
    state.counters["pageMisses"] = perIteration(pageMisses());
    state.counters["shareCalls"] = perIteration(bench::shareCalls() - callsBefore);
}
BENCHMARK(BM_DayPlanFill)->Arg(100000)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The refresh of a page of ten of the practice's resources: the plan reads their
// appointments through its resource condition, and the day's other appointments only to
// find the lists that cannot be read (which no plan shows in a column).
void BM_DayPlanFillTenColumns(benchmark::State& state) {
    useDatabase(static_cast<int>(state.range(0)));
    calendar::FrmTerminliste& w = window();
    QString tenColumns;
    for (int r = 1; r <= 10; ++r)
        tenColumns += QStringLiteral("D%1;").arg(r);
    refdata::gReferenceModel.gPages[0].Resources = tenColumns;
    timeslot::InitDayTable(w, -1);
    bench::showDate(w, kShownDay);
    timeslot::Fill_DayTable(w, 0, -1);
    pageMisses();
    for (auto _ : state)
        fillAndPaint(w);
    state.counters["printLines"] = w.PrintLines.size() - 1;
    state.counters["pageMisses"] = perIteration(pageMisses());
    // The other benchmarks see the page of all resources again.
    installModel();
    timeslot::InitDayTable(w, -1);
    bench::showDate(w, kShownDay);
}
BENCHMARK(BM_DayPlanFillTenColumns)->Arg(100000)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The growth with the size of the file: the refresh of BM_DayPlanFill (after one fill) on
// each size in processes of its own, so that no size finds what another left in memory.
// Each iteration is one process's mean of kGrowthFills refreshes.
constexpr int kGrowthSizes[] = {10000, 100000, kLarge};
constexpr int kGrowthFills = 20;

QString growthUse(int appointments) {
    return QStringLiteral("day-plan-%1").arg(appointments);
}

void refreshesOf(int appointments, bench::Stopwatch& watch) {
    useDatabase(appointments);
    calendar::FrmTerminliste& w = window();
    fillAndPaint(w);
    watch.start();
    for (int i = 0; i < kGrowthFills; ++i)
        fillAndPaint(w);
    watch.stop(kGrowthFills);
}

void BM_DayPlanFillGrowth(benchmark::State& state) {
    const int appointments = static_cast<int>(state.range(0));
    bench::timeFirstUse(state, growthUse(appointments), databasePath(appointments),
                        bench::FileCache::Warm);
}
BENCHMARK(BM_DayPlanFillGrowth)
    ->Arg(kGrowthSizes[0])
    ->Arg(kGrowthSizes[1])
    ->Arg(kGrowthSizes[2])
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The other workstation of BM_DayPlanFillAfterCommit: a second process of this program
// (started with kOtherWorkstation and the file) that books one appointment on the shown
// day through the booking procedure for every line it reads, and answers with a line once
// it has committed. At "quit" it deletes what it booked and ends.
const char* const kOtherWorkstation = "--other-workstation";
const char* const kOtherInfo = "bench-other-workstation";

int otherWorkstation(const QString& path) {
    installModel();
    db::Database database;
    database.open(path);
    QTextStream in(stdin);
    QTextStream out(stdout);
    int n = 0;
    for (QString line = in.readLine(); !line.isNull() && line != QLatin1String("quit");
         line = in.readLine()) {
        // Five minutes of the late evening of the shown day (after the day's bookings), on
        // the next resource that is not away then.
        booking::BookingResult result = booking::BookingResult::refused(QString());
        for (int tries = 0; tries < kResources && !result.done(); ++tries, ++n) {
            booking::TerminFields fields;
            fields.patId = 0;
            fields.typeId = 0;
            fields.resourceIds = {1 + n % kResources};
            fields.info = QString::fromLatin1(kOtherInfo);
            booking::SaveRequest request;
            request.parts = booking::BuildTerminSQL(fields, kShownDay, QString());
            request.begin = kShownDay + 21.0 / 24 + (n / kResources) * 5 * kMinute;
            request.end = request.begin + 5 * kMinute;
            request.typeSelected = true;
            request.now = kShownDay + n * vb::kOleOneSecond;
            result = booking::SaveTermin(database, request);
        }
        out << (result.done() ? QStringLiteral("booked") : result.reason.simplified()) << '\n';
        out.flush();
    }
    database.execute(QStringLiteral("DELETE FROM Termine WHERE Info = ?"),
                     {vb::Variant(QString::fromLatin1(kOtherInfo))});
    return 0;
}

// The same refresh after another workstation (a second process) booked on the shown day:
// its commit empties the cache.
void BM_DayPlanFillAfterCommit(benchmark::State& state) {
    useDatabase(kLarge);
    calendar::FrmTerminliste& w = window();
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kOtherWorkstation), databasePath(kLarge)});
    if (!other.waitForStarted()) {
        state.SkipWithError("the other workstation did not start");
        return;
    }
    timeslot::Fill_DayTable(w, 0, -1);
    pageMisses();
    quint64 calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        other.write("book\n");
        while (!other.canReadLine() && other.waitForReadyRead(60000)) {
        }
        const QByteArray answer = other.readLine().trimmed();
        if (answer != "booked") {
            state.SkipWithError(("the other workstation did not book: " + answer).constData());
            break;
        }
        const quint64 callsBefore = bench::shareCalls();
        state.ResumeTiming();
        fillAndPaint(w);
        calls += bench::shareCalls() - callsBefore;
    }
    other.write("quit\n");
    other.waitForFinished(60000);
    state.counters["pageMisses"] = perIteration(pageMisses());
    state.counters["shareCalls"] = perIteration(calls);
}
BENCHMARK(BM_DayPlanFillAfterCommit)->Unit(benchmark::kMillisecond);

// A workstation's start as far as the database goes: the file opened on a new connection
// with an empty cache and the first day plan filled and painted; with the statements run
// and the size of the file.
void BM_OpenToFirstDayPlan(benchmark::State& state) {
    useDatabase(kLarge);
    calendar::FrmTerminliste& w = window();
    int statements = 0;
    const quint64 callsBefore = bench::shareCalls();
    for (auto _ : state) {
        core::gDB.close();
        core::gDB.open(databasePath(kLarge));
        statements = 0;
        sqlite3_trace_v2(
            db::connectionOf(core::gDB).handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* count, void*, void*) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &statements);
        fillAndPaint(w);
    }
    sqlite3_trace_v2(db::connectionOf(core::gDB).handle(), 0, nullptr, nullptr);
    state.counters["statements"] = statements;
    state.counters["shareCalls"] = perIteration(bench::shareCalls() - callsBefore);
    // What the index of the day's rows costs in space.
    state.counters["fileMB"] = QFileInfo(databasePath(kLarge)).size() / 1048576.0;
}
BENCHMARK(BM_OpenToFirstDayPlan)->Unit(benchmark::kMillisecond);

// The day-plan query of a new day at each iteration (a new text, which the layer
// translates with its dates bound as values), read through, on the large database: near
// the shown day (0) or seven years before it (1). Once through the database layer, once
// through plain sqlite3 with one prepared statement of the SQL the layer runs and each
// day's values bound, reading the same columns. The texts are written before the time is
// taken.
constexpr int kQueryIterations = 300;

// The first day of the large file.
double firstDayOfFile() {
    static const double first = [] {
        sqlite3* handle = bench::openPlain(databasePath(kLarge), SQLITE_OPEN_READONLY);
        sqlite3_stmt* statement = nullptr;
        bench::check(handle,
                     sqlite3_prepare_v2(handle, "SELECT min(Datum_Beginn) FROM Termine", -1,
                                        &statement, nullptr),
                     "prepare first day");
        bench::check(handle, sqlite3_step(statement), "first day");
        const double day = sqlite3_column_double(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return day;
    }();
    return first;
}

// The queries of the next days of a region that a benchmark has not read yet: through the
// layer no text comes from a cache, and plain sqlite3 reads the same days after it. Every
// day lies inside the file, also seven years back, so that each reads a full day.
// When they would run past the start of the file (after many repetitions), the benchmark
// is skipped with that error and no texts are given.
std::vector<QString> newDayPlanQueries(benchmark::State& state, bool layer) {
    static int queriedDays[2][2] = {};
    const int region = static_cast<int>(state.range(0));
    int& queried = queriedDays[layer ? 1 : 0][region];
    std::vector<QString> texts;
    for (int i = 0; i < kQueryIterations; ++i) {
        const double day = kShownDay - (region == 1 ? 7 * 365 : 0) - queried++;
        if (day < firstDayOfFile() + 1) {
            state.SkipWithError("the days read run past the start of the file");
            return {};
        }
        texts.push_back(timeslot::DayPlanQuery(day, 0, -1, -1, false, false));
    }
    return texts;
}

// The day plans of `texts` as plain sqlite3 runs them: the SQL the layer runs, prepared once,
// with each day's values bound. The texts differ only in their dates, which the layer
// also binds.
class PlainDayPlans {
  public:
    explicit PlainDayPlans(const std::vector<QString>& texts) {
        for (const QString& jet : texts) {
            const db::TranslatedSql translated = db::translateJetSqlBindingLiterals(jet);
            if (!sql_.isEmpty() && translated.sql.toUtf8() != sql_)
                throw std::runtime_error("the day plans of two days differ in more than values");
            sql_ = translated.sql.toUtf8();
            values_.push_back(translated.literals);
        }
        // Without SQLite's lock around every call, as the program opens its connections:
        // otherwise each column read here would pay for a lock the layer does not take.
        handle_ =
            bench::openPlain(databasePath(kLarge), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        bench::exec(handle_, "PRAGMA cache_size = -65536");  // the program's page cache
        bench::check(handle_,
                     sqlite3_prepare_v2(handle_, sql_.constData(), -1, &statement_, nullptr),
                     "prepare");
    }
    ~PlainDayPlans() {
        sqlite3_finalize(statement_);
        sqlite3_close(handle_);
    }
    PlainDayPlans(const PlainDayPlans&) = delete;
    PlainDayPlans& operator=(const PlainDayPlans&) = delete;

    // Reads the rows of day `i`; gives their number.
    int read(size_t i) {
        const QList<db::SqlValue>& bound = values_[i];
        for (int v = 0; v < bound.size(); ++v)
            bindValue(v + 1, bound[v]);
        int rows = 0;
        const int columns = sqlite3_column_count(statement_);
        while (sqlite3_step(statement_) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement_, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(statement_, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(statement_, c));
            }
            ++rows;
        }
        sqlite3_reset(statement_);
        return rows;
    }

    // Reads every day once, so that the file's pages are in the system's cache before a
    // benchmark reads them (the first reader would otherwise pay for the disk).
    void readAll() {
        for (size_t i = 0; i < values_.size(); ++i)
            read(i);
    }

  private:
    void bindValue(int index, const db::SqlValue& value) {
        switch (value.kind) {
            case db::SqlValue::Kind::Null:
                sqlite3_bind_null(statement_, index);
                break;
            case db::SqlValue::Kind::Integer:
                sqlite3_bind_int64(statement_, index, value.integer);
                break;
            case db::SqlValue::Kind::Real:
                sqlite3_bind_double(statement_, index, value.real);
                break;
            case db::SqlValue::Kind::Text: {
                const QByteArray text = value.text.toUtf8();
                sqlite3_bind_text(statement_, index, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
        }
    }

    QByteArray sql_;
    std::vector<QList<db::SqlValue>> values_;
    sqlite3* handle_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// Reads the rows of a day plan through the layer, every column of each; gives their number.
int readThroughLayer(db::Database& database, const QString& text) {
    db::Recordset rs = database.openRecordset(text, db::RecordsetType::ForwardOnly);
    int rows = 0;
    const int fields = rs.fieldCount();
    for (; !rs.eof(); rs.moveNext()) {
        for (int f = 0; f < fields; ++f)
            benchmark::DoNotOptimize(rs.fields(f).value());
        ++rows;
    }
    return rows;
}

void BM_DayPlanQueryLayer(benchmark::State& state) {
    useDatabase(kLarge);
    window();
    const std::vector<QString> texts = newDayPlanQueries(state, true);
    if (texts.empty())
        return;
    PlainDayPlans(texts).readAll();
    int rows = 0;
    size_t iteration = 0;
    for (auto _ : state)
        rows = readThroughLayer(core::gDB, texts[iteration++]);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DayPlanQueryLayer)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);

void BM_DayPlanQuerySqlite(benchmark::State& state) {
    useDatabase(kLarge);
    window();
    const std::vector<QString> texts = newDayPlanQueries(state, false);
    if (texts.empty())
        return;
    PlainDayPlans(texts).readAll();
    // A connection of its own, whose cache holds none of the days yet: like the layer's, it
    // reads their pages from the system's cache.
    PlainDayPlans plans(texts);
    int rows = 0;
    size_t iteration = 0;
    for (auto _ : state)
        rows = plans.read(iteration++);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DayPlanQuerySqlite)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);

// The CPU time of this thread in milliseconds.
double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The layer's time against plain sqlite3's on the same days, each day read by both in turn
// (which one reads first alternates, since the second finds the day's pages in the
// processor's caches), each on a connection of its own opened for this benchmark, whose
// cache holds none of the days yet: so neither finds what benchmarks before it left in
// memory. As CPU time of the thread, so that other programs on the machine count for
// neither, and as wall time.
void BM_DayPlanQueryLayerToSqlite(benchmark::State& state) {
    useDatabase(kLarge);
    window();
    const std::vector<QString> texts = newDayPlanQueries(state, true);
    if (texts.empty())
        return;
    PlainDayPlans(texts).readAll();
    PlainDayPlans plain(texts);
    db::Database layer;
    layer.open(databasePath(kLarge));
    double layerMs = 0;
    double sqliteMs = 0;
    double layerWallMs = 0;
    double sqliteWallMs = 0;
    size_t iteration = 0;
    for (auto _ : state) {
        const size_t day = iteration++;
        int layerRows = 0;
        int plainRows = 0;
        const auto timed = [](double& cpu, double& wall, auto&& read) {
            const double start = threadCpuMilliseconds();
            const double began = bench::wallMilliseconds();
            read();
            cpu += threadCpuMilliseconds() - start;
            wall += bench::wallMilliseconds() - began;
        };
        const auto readLayer = [&] { layerRows = readThroughLayer(layer, texts[day]); };
        const auto readPlain = [&] { plainRows = plain.read(day); };
        if (day % 2 == 0) {
            timed(layerMs, layerWallMs, readLayer);
            timed(sqliteMs, sqliteWallMs, readPlain);
        } else {
            timed(sqliteMs, sqliteWallMs, readPlain);
            timed(layerMs, layerWallMs, readLayer);
        }
        if (layerRows != plainRows) {
            state.SkipWithError("the layer and plain sqlite3 read different rows");
            break;
        }
    }
    const auto perDay = [iteration](double ms) { return ms / static_cast<double>(iteration); };
    state.counters["layerCpuMs"] = perDay(layerMs);
    state.counters["sqliteCpuMs"] = perDay(sqliteMs);
    state.counters["layerWallMs"] = perDay(layerWallMs);
    state.counters["sqliteWallMs"] = perDay(sqliteWallMs);
    state.counters["ratio"] = layerMs / sqliteMs;
    state.counters["wallRatio"] = layerWallMs / sqliteWallMs;
    state.counters["targetRatio"] = 1.15;
}
BENCHMARK(BM_DayPlanQueryLayerToSqlite)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);

// One appointment added the usual way: a dynaset on the whole appointment table, AddNew,
// the values, Update. The rows added are deleted afterwards.
void BM_AddRowThroughDynaset(benchmark::State& state) {
    useDatabase(kLarge);
    int added = 0;
    for (auto _ : state) {
        db::Recordset rs = core::gDB.openRecordset(QStringLiteral("Termine"));
        rs.addNew();
        rs.setValue(QStringLiteral("Datum_Beginn"),
                    vb::Variant::fromDate(kShownDay + 40 + added * kMinute));
        rs.setValue(QStringLiteral("Datum_Ende"),
                    vb::Variant::fromDate(kShownDay + 40 + (added + 15) * kMinute));
        rs.setValue(QStringLiteral("Resources"), QStringLiteral("D1;"));
        rs.setValue(QStringLiteral("Status_Id"), 1);
        rs.setValue(QStringLiteral("Patient_Id"), 2);
        rs.setValue(QStringLiteral("Info"), QStringLiteral("bench-added"));
        rs.update();
        ++added;
    }
    core::gDB.execute(QStringLiteral("DELETE FROM Termine WHERE Info = 'bench-added'"));
}
BENCHMARK(BM_AddRowThroughDynaset)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == kOtherWorkstation) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return otherWorkstation(QString::fromLocal8Bit(argv[2]));
    }
    bench::FirstUses growth;
    for (const int appointments : kGrowthSizes)
        growth[growthUse(appointments)] = [appointments](bench::Stopwatch& watch) {
            refreshesOf(appointments, watch);
        };
    return bench::runWidgetBenchmarks(argc, argv, growth);
}
