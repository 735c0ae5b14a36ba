// The program's start on a ready database, as a workstation starts it every morning: the
// settings file read, the database opened and checked (tables, columns, indexes, the
// schema brought up to date), the preferences and reference data loaded and the calendar
// window shown with its day plan painted. Counted: the statements run and how many of
// them ran in a transaction of their own (each a separate lock and read of the file).
//
// The database is made in the temporary folder, or in VESK_BENCH_FOLDER, for example the
// simulated network share (the delayfs tool): with VESK_BENCH_SHARE_CONTROL naming the
// share's control file the benchmark also counts its delayed calls. It is a new
// installation's database; with VESK_BENCH_START_APPOINTMENTS=n it also holds n
// appointments in booking order (for example 2000000, as a busy practice has them after
// some years), a day plan's worth of them on the day shown.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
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

// A program folder with its settings file and a database that has been started once.
QString programFolder() {
    static const QString folder = [] {
        const QString path = bench::chosenFolder() + QStringLiteral("/vesk-start-") +
                             QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('/');
        QDir().mkpath(path);
        QFile settings(path + QStringLiteral("vesk.ini"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("DBname=vesk.mdb\r\n");
        core::CreateNewDatabase(path + QStringLiteral("vesk.mdb"), {});
        const int appointments = qEnvironmentVariableIntValue("VESK_BENCH_START_APPOINTMENTS");
        if (appointments > 0)
            addAppointments(path + QStringLiteral("vesk.mdb"), appointments);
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
