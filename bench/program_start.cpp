// The program's start on a ready database, as a workstation starts it every morning: the
// settings file read, the database opened and checked (tables, columns, indexes, the
// schema brought up to date), the preferences and reference data loaded and the calendar
// window shown with its day plan painted.
//
// BM_ProgramStart times the real program: from the moment it is executed until its
// calendar window has been painted and it waits for input (a probe loaded into it tells
// that moment; see paint_probe/). It runs on the offscreen platform, or on the one that
// VESK_BENCH_START_PLATFORM names (xcb under Xvfb, with DISPLAY set). The program and its
// settings file lie in a local folder; the database lies in the temporary folder
// ("local") and, when VESK_BENCH_FOLDER names a folder on the simulated network share
// (the delayfs tool), there as well ("share"). With VESK_BENCH_SHARE_CONTROL naming the
// share's control file, every call on the share until the painted day plan is counted:
// the delayed ones (reads, writes, locks, syncs) and the metadata calls (look-ups,
// attributes, opens, closes) apart.
//
// BM_StartInsideProcess runs the same start inside this process, which is already up:
// without process start, Qt set-up and the window's first paint, but with the statements
// run and how many of them ran in a transaction of their own (each a separate lock and
// read of the file).
//
// Each database is a new installation's database that has been started once; with
// VESK_BENCH_START_APPOINTMENTS=n it also holds n appointments in booking order (for
// example 2000000, as a busy practice has them after some years), a day plan's worth of
// them on the day shown. Every folder and database made is removed at the end.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QUuid>
#include <ctime>
#include <memory>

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
#include "support/fixture_database.h"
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

// Appointments booked in the order in which a practice books them, not by date: spread
// over the seven years before today and the year after it, with twenty on today itself.
void addAppointments(const QString& path, int count) {
    sqlite3* handle = bench::openPlain(path, SQLITE_OPEN_READWRITE);
    // The whole file stays in memory until the commit writes it in one go.
    bench::exec(handle, "PRAGMA cache_size = -2000000");
    bench::exec(handle, "BEGIN");
    {
        bench::AppointmentWriter writer(handle);
        QRandomGenerator random(7);
        const int today = static_cast<int>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
        for (int i = 0; i < count; ++i) {
            const bool shown = i % (count / 20 + 1) == 0;
            const int day = shown ? today : today - 7 * 365 + random.bounded(8 * 365);
            const int quarter = shown ? 4 + 2 * (i / (count / 20 + 1)) : random.bounded(48);
            const double begin = day + (7 * 60 + 15 * quarter) / 1440.0;
            const QByteArray resources = "D" + QByteArray::number(1 + random.bounded(6)) + ";";
            writer.add(begin, begin + 30 / 1440.0, 0, resources, 1, nullptr, 0);
        }
    }
    bench::exec(handle, "COMMIT");
    sqlite3_close(handle);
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
        const QString database = databaseFolder_ + QStringLiteral("vesk.mdb");
        QFile::copy(QStringLiteral(VESK_PROGRAM_FILE), programFile());
        QFile::setPermissions(programFile(), QFile::permissions(programFile()) | QFile::ExeOwner);
        QFile settings(folder_ + QStringLiteral("vesk.ini"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("DBname=" + QFile::encodeName(database) + "\r\n");
        settings.close();
        core::CreateNewDatabase(database, {});
        const int appointments = qEnvironmentVariableIntValue("VESK_BENCH_START_APPOINTMENTS");
        if (appointments > 0)
            addAppointments(database, appointments);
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
    if (words.size() == 2 && words[0] == "painted")
        start.seconds = words[1].toLongLong() / 1e9 - began;
    else
        start.error = QStringLiteral("the program ended or hung before its day plan was painted");
    program.closeWriteChannel();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
    }
    return start;
}

void runRealStarts(benchmark::State& state, const Installation& installation) {
    // One start before the timed ones brings the program file into the page cache, as on a
    // workstation that has run it before.
    const RealStart first = startRealProgram(installation);
    if (!first.error.isEmpty()) {
        state.SkipWithError(qPrintable(first.error));
        return;
    }
    quint64 delayed = 0;
    quint64 calls = 0;
    for (auto _ : state) {
        const RealStart start = startRealProgram(installation);
        if (!start.error.isEmpty()) {
            state.SkipWithError(qPrintable(start.error));
            return;
        }
        state.SetIterationTime(start.seconds);
        delayed += start.delayedCalls;
        calls += start.fileCalls;
    }
    state.counters["delayedCalls"] =
        benchmark::Counter(static_cast<double>(delayed), benchmark::Counter::kAvgIterations);
    state.counters["metadataCalls"] = benchmark::Counter(static_cast<double>(calls - delayed),
                                                         benchmark::Counter::kAvgIterations);
}

void BM_ProgramStart_Local(benchmark::State& state) {
    const Installation installation(QDir::tempPath());
    runRealStarts(state, installation);
}
BENCHMARK(BM_ProgramStart_Local)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_ProgramStart_Share(benchmark::State& state) {
    if (!qEnvironmentVariableIsSet("VESK_BENCH_FOLDER")) {
        state.SkipWithError("VESK_BENCH_FOLDER names no folder on a share");
        return;
    }
    const Installation installation(bench::chosenFolder());
    runRealStarts(state, installation);
}
BENCHMARK(BM_ProgramStart_Share)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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
