// The program's start on a ready database, as a workstation starts it every morning: the
// settings file read, the database opened and checked (tables, columns, indexes, the
// schema brought up to date), the preferences and reference data loaded and the calendar
// window shown with its day plan painted.
//
// BM_ProgramStart times the real program, 20 starts: from the moment it is executed until
// its calendar window has been painted and it waits for input (a probe loaded into it
// tells that moment and the program's CPU time until then; see paint_probe/). Each start
// is the first use of the file in a fresh process, after one start before the timed ones
// (which brings the program's own files into the system's cache): warm with the database
// file in the system's cache, cold with its pages dropped before each start (on the share
// also those of the file behind it, see support/page_cache.h). It runs on the offscreen
// platform, which maps no window, or on the one that VESK_BENCH_START_PLATFORM names; for a
// real window run it under Xvfb:
//   xvfb-run -a env VESK_BENCH_START_PLATFORM=xcb bench_program_start
// The program and its settings file lie in a local folder; the database lies in the
// temporary folder ("local") and, when VESK_BENCH_FOLDER names a folder on the simulated
// network share (the delayfs tool), there as well ("share"). With VESK_BENCH_SHARE_CONTROL
// naming the share's control file, every call on the share until the painted day plan is
// counted: the delayed ones (reads, writes, locks, syncs) and the metadata calls
// (look-ups, attributes, opens, closes) apart. Printed: the median and the 90th
// percentile of the wall and the CPU time.
//
// BM_StartInsideProcess runs the same start inside this process, which is already up, and
// again on each iteration (the warm repeat): without process start, Qt set-up and the
// window's first paint, but with the statements run and how many of them ran in a
// transaction of their own (each a separate lock and read of the file).
//
// The database is the practice's (practice_fixture.h) around today, 2,000,000
// appointments in the order of booking with about 440 on the day shown, all 20 resources
// on the day plan, in a new installation's database; VESK_BENCH_START_APPOINTMENTS=n asks
// for n appointments instead (0 for none). It is generated on a local disk once a day,
// copied for every installation (onto the share for "share") and started once there (the
// first start registers the workstation). Every folder and copy made is removed at the end.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/program_start.h"
#include "app/subsystem_wiring.h"
#include "calendar/frm_terminliste.h"
#include "calendar/start_view.h"
#include "core/new_database.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/texts.h"
#include "platform/db/connection.h"
#include "platform/ui/prompts.h"
#include "support/first_use.h"
#include "support/fixture_database.h"
#include "support/page_cache.h"
#include "support/practice_fixture.h"
#include "support/share_calls.h"
#include "support/widget_benchmarks.h"

namespace {

// Answers every prompt with its default; a start on a ready database shows none.
class DefaultAnswers : public ui::PromptBackend {
  public:
    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        ++shown;
        return {ui::defaultButtonOfStyle(request.style), {}, false};
    }
    int shown = 0;
};

// The number of appointments in the database of the start: VESK_BENCH_START_APPOINTMENTS
// when set (0 for a new installation's database as it is), else the practice's 2,000,000.
int startAppointments() {
    return qEnvironmentVariableIsSet("VESK_BENCH_START_APPOINTMENTS")
               ? qEnvironmentVariableIntValue("VESK_BENCH_START_APPOINTMENTS")
               : bench::kPracticeLarge;
}

// The practice's 20 resources on the day plan of the new installation's first page, from
// 07:00 to 20:00, and its rows around `today`.
void addPractice(const QString& path, int appointments, const QDate& today) {
    sqlite3* handle = bench::openPlain(path, SQLITE_OPEN_READWRITE);
    bench::exec(handle, "BEGIN IMMEDIATE");
    QByteArray resources;
    for (int r = 1; r <= bench::kPracticeResources; ++r) {
        resources += "D" + QByteArray::number(r) + ";";
        const QByteArray insert =
            "INSERT OR IGNORE INTO DocRooms (Kennummer, Name, Type, myOrder, Farb_id) VALUES (" +
            QByteArray::number(r) + ", 'Resource " + QByteArray::number(r) + "', 0, " +
            QByteArray::number(r) + ", 1)";
        bench::exec(handle, insert.constData());
    }
    bench::exec(handle, ("UPDATE Pages SET Resources = '" + resources +
                         "', ZeitBeginn = 7.0 / 24, ZeitEnde = 20.0 / 24 WHERE Kennummer = 0")
                            .constData());
    bench::exec(handle, "COMMIT");
    bench::fillPracticeRows(handle, appointments, vb::toOleDate(today));
    sqlite3_close(handle);
}

// The database of the start, a new installation's database with the practice's rows around
// today: generated in the fixture folder (a local disk) once a day and, where that folder is
// kept, kept for the day's runs; those of other days are removed.
QString startFixture() {
    const int appointments = startAppointments();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString name =
        QStringLiteral("vesk_bench_start_%1_%2_v2.mdb").arg(appointments).arg(today);
    const QString path = bench::tempFile(name);
    if (QFile::exists(path))
        return path;
    const QDir fixtures(bench::fixtureFolder());
    for (const QString& old :
         fixtures.entryList({QStringLiteral("vesk_bench_start_*.mdb")}, QDir::Files))
        QFile::remove(fixtures.filePath(old));
    std::fprintf(stderr, "Generating %s ...\n", qPrintable(path));
    const QString building = path + QStringLiteral(".new");
    core::CreateNewDatabase(building, {false, true});
    if (appointments > 0)
        addPractice(building, appointments, QDate::currentDate());
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot move the generated database into place");
    return path;
}

QString uniqueName(const QString& stem) {
    return stem + QUuid::createUuid().toString(QUuid::Id128);
}

// The start inside this process, with the program file `programFile`.
void startInsideProcess(const QString& programFile) {
    core::setTextLanguage(QStringLiteral("EN"));
    core::setProgramFilePath(programFile);
    app::setInstanceKey(uniqueName(QStringLiteral("vesk-bench-")));
    app::InstallSubsystems();
    calendar::InstallStartView();
    core::setProcessEnd([] {});
    app::Main();
    // The day plan painted.
    calendar::frmTerminliste().repaint();
}

// A workstation's installation: a local program folder with a copy of the program and its
// settings file, naming a database in another folder that has been started once (the
// first start registers the workstation and fills the tables).
class Installation {
  public:
    explicit Installation(const QString& databaseFolder)
        : folder_(QDir::tempPath() + QLatin1Char('/') + uniqueName(QStringLiteral("vesk-start-")) +
                  QLatin1Char('/')),
          // The database has a folder of its own: the program keeps its documents beside it.
          databaseFolder_(databaseFolder + QLatin1Char('/') +
                          uniqueName(QStringLiteral("vesk-start-")) + QLatin1Char('/')) {
        QDir().mkpath(folder_);
        // It is also the program's runtime folder (see startRealProgram), which only its
        // owner may enter.
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(databaseFolder_);
        const QString database = databaseFile();
        // Made on a local disk and copied: building it on a share takes long.
        if (!QFile::copy(startFixture(), database))
            throw std::runtime_error("cannot copy the database to " + database.toStdString());
        QFile::copy(QStringLiteral(VESK_PROGRAM_FILE), programFile());
        QFile::setPermissions(programFile(), QFile::permissions(programFile()) | QFile::ExeOwner);
        QFile settings(folder_ + QStringLiteral("vesk.ini"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("DBname=" + QFile::encodeName(database) + "\r\n");
        settings.close();
        DefaultAnswers answers;
        ui::setPromptBackend(&answers);
        startInsideProcess(programFile());
        app::resetProgram();
        ui::setPromptBackend(nullptr);
    }
    ~Installation() {
        QDir(folder_).removeRecursively();
        QDir(databaseFolder_).removeRecursively();
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    QString programFile() const { return folder_ + QStringLiteral("vesk"); }
    QString folder() const { return folder_; }
    QString databaseFile() const { return databaseFolder_ + QStringLiteral("vesk.mdb"); }

  private:
    QString folder_;
    QString databaseFolder_;
};

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One start of the real program; its time from exec to the painted day plan, and the calls
// on the share until then. An error text when the program did not get there.
struct RealStart {
    double seconds = 0;
    double cpuSeconds = 0;  // the program's CPU time until then
    quint64 delayedCalls = 0;
    quint64 fileCalls = 0;
    QString error;
};

RealStart startRealProgram(const Installation& installation) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("QT_QPA_PLATFORM"),
        qEnvironmentVariable("VESK_BENCH_START_PLATFORM", QStringLiteral("offscreen")));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VESK_PAINT_PROBE));
    // The program's single-instance socket lies in its own folder, apart from any other
    // copy of the program that runs for this user.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), installation.folder());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(installation.folder());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    RealStart start;
    const quint64 delayedBefore = bench::shareCalls();
    const quint64 callsBefore = bench::shareFileCalls();
    const double began = monotonicSeconds();
    program.start(installation.programFile(), {});
    QByteArray line;
    while (!line.endsWith('\n') && program.waitForReadyRead(120000))
        line += program.readAll();
    start.delayedCalls = bench::shareCalls() - delayedBefore;
    start.fileCalls = bench::shareFileCalls() - callsBefore;
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() == 3 && words[0] == "painted") {
        start.seconds = words[1].toLongLong() / 1e9 - began;
        start.cpuSeconds = words[2].toLongLong() / 1e9;
    } else
        start.error = QStringLiteral("the program ended or hung before its day plan was painted");
    program.closeWriteChannel();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
    }
    return start;
}

void runRealStarts(benchmark::State& state, const Installation& installation,
                   bench::FileCache cache) {
    // One start before the timed ones brings the program file into the page cache, as on a
    // workstation that has run it before.
    const RealStart first = startRealProgram(installation);
    if (!first.error.isEmpty()) {
        state.SkipWithError(qPrintable(first.error));
        return;
    }
    quint64 delayed = 0;
    quint64 calls = 0;
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> cachedAfterDrop;
    for (auto _ : state) {
        try {
            if (cache == bench::FileCache::Cold)
                cachedAfterDrop.push_back(bench::dropFromPageCache(installation.databaseFile()));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        const RealStart start = startRealProgram(installation);
        if (!start.error.isEmpty()) {
            state.SkipWithError(qPrintable(start.error));
            return;
        }
        state.SetIterationTime(start.seconds);
        wall.push_back(start.seconds * 1e3);
        cpu.push_back(start.cpuSeconds * 1e3);
        delayed += start.delayedCalls;
        calls += start.fileCalls;
    }
    bench::setPercentiles(state, wall, "wall");
    bench::setPercentiles(state, cpu, "cpu");
    bench::setFileCache(state, cache, cachedAfterDrop);
    state.counters["delayedCalls"] =
        benchmark::Counter(static_cast<double>(delayed), benchmark::Counter::kAvgIterations);
    state.counters["metadataCalls"] = benchmark::Counter(static_cast<double>(calls - delayed),
                                                         benchmark::Counter::kAvgIterations);
}

void BM_ProgramStart_Local(benchmark::State& state, bench::FileCache cache) {
    const Installation installation(QDir::tempPath());
    runRealStarts(state, installation, cache);
    state.counters["targetMs"] = 600;
}
BENCHMARK_CAPTURE(BM_ProgramStart_Local, warm, bench::FileCache::Warm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_ProgramStart_Local, cold, bench::FileCache::Cold)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

void BM_ProgramStart_Share(benchmark::State& state, bench::FileCache cache) {
    if (!qEnvironmentVariableIsSet("VESK_BENCH_FOLDER")) {
        state.SkipWithError("VESK_BENCH_FOLDER names no folder on a share");
        return;
    }
    const Installation installation(bench::chosenFolder());
    runRealStarts(state, installation, cache);
    state.counters["targetP90Ms"] = 1000;
}
BENCHMARK_CAPTURE(BM_ProgramStart_Share, warm, bench::FileCache::Warm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_ProgramStart_Share, cold, bench::FileCache::Cold)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

void BM_StartInsideProcess(benchmark::State& state) {
    const Installation installation(bench::chosenFolder());
    DefaultAnswers answers;
    ui::setPromptBackend(&answers);
    db::StatementCounts counts;
    quint64 delayed = 0;
    quint64 calls = 0;
    for (auto _ : state) {
        const db::StatementCounts before = db::statementCounts();
        const quint64 delayedBefore = bench::shareCalls();
        const quint64 callsBefore = bench::shareFileCalls();
        startInsideProcess(installation.programFile());
        delayed += bench::shareCalls() - delayedBefore;
        calls += bench::shareFileCalls() - callsBefore;
        const db::StatementCounts after = db::statementCounts();
        counts = {after.statements - before.statements,
                  after.ownTransactions - before.ownTransactions};
        state.PauseTiming();
        app::resetProgram();
        state.ResumeTiming();
    }
    ui::setPromptBackend(nullptr);
    state.counters["statements"] = static_cast<double>(counts.statements);
    state.counters["ownTransactions"] = static_cast<double>(counts.ownTransactions);
    state.counters["prompts"] = answers.shown;
    state.counters["delayedCalls"] =
        benchmark::Counter(static_cast<double>(delayed), benchmark::Counter::kAvgIterations);
    state.counters["metadataCalls"] = benchmark::Counter(static_cast<double>(calls - delayed),
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartInsideProcess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWidgetBenchmarks(argc, argv);
}
