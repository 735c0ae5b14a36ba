// The program's start on a ready database, as a workstation starts it every morning: the
// settings file read, the database opened and checked (tables, columns, indexes, the
// schema brought up to date), the preferences and reference data loaded and the calendar
// window shown with its day plan painted. Counted: the statements run and how many of
// them ran in a transaction of their own (each a separate lock and read of the file).
//
// The database is made in the temporary folder, or in VESK_BENCH_FOLDER, for example the
// simulated network share (the delayfs tool): with VESK_BENCH_SHARE_CONTROL naming the
// share's control file the benchmark also counts its delayed calls.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QUuid>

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

// A program folder with its settings file and a database that has been started once.
QString programFolder() {
    static const QString folder = [] {
        const QString base = qEnvironmentVariable("VESK_BENCH_FOLDER", QDir::tempPath());
        const QString path = base + QStringLiteral("/vesk-start-") +
                             QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('/');
        QDir().mkpath(path);
        QFile settings(path + QStringLiteral("vesk.ini"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("DBname=vesk.mdb\r\n");
        core::CreateNewDatabase(path + QStringLiteral("vesk.mdb"), {});
        return path;
    }();
    return folder;
}

void startProgram() {
    core::setTextLanguage(QStringLiteral("EN"));
    core::setProgramFilePath(programFolder() + QStringLiteral("vesk"));
    app::setInstanceKey(QStringLiteral("vesk-bench-") + QUuid::createUuid().toString(QUuid::Id128));
    app::InstallSubsystems();
    calendar::InstallStartView();
    core::setProcessEnd([] {});
    app::Main();
    // The day plan painted.
    calendar::frmTerminliste().repaint();
}

void BM_StartOnReadyDatabase(benchmark::State& state) {
    DefaultAnswers answers;
    ui::setPromptBackend(&answers);
    startProgram();  // the first start registers the workstation and fills the tables
    app::resetProgram();
    db::StatementCounts counts;
    quint64 calls = 0;
    for (auto _ : state) {
        const db::StatementCounts before = db::statementCounts();
        const quint64 callsBefore = bench::shareCalls();
        startProgram();
        calls += bench::shareCalls() - callsBefore;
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
    state.counters["shareCalls"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartOnReadyDatabase)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWidgetBenchmarks(argc, argv);
}
