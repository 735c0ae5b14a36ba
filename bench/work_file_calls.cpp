// The calls on the network share that each kind of work file costs: an export, an attachment,
// a settings save (the first one, which makes the file, and a later one, which replaces it),
// each as the program makes it, and beside them the plain file the work file stands in for:
// the same bytes written under a hidden name beside the target and then named. The difference
// is what the work folder and its claim add (docs/speed.md names each call).
//
// Run on the simulated network share (tests/support/delayfs), which counts every call:
//   delayfs <backing> <control> <mount> -f
//   export VESK_BENCH_FOLDER=<mount> VESK_BENCH_SHARE_CONTROL=<control>
//   build/bin/bench_work_file_calls
// Each folder written into holds 100 other files, as a practice's documents folder holds many.
// Without the control file the counters stay 0 and only the times are measured.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <stdexcept>

#include "booking/documentation_attachments.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "output/export_file.h"
#include "platform/os/file_rename.h"
#include "platform/os/folder_listing.h"
#include "platform/os/shell.h"
#include "platform/os/whole_file.h"
#include "platform/vb/ole_date.h"
#include "support/fixture_database.h"
#include "support/share_calls.h"

namespace {

constexpr int kOtherFiles = 100;
const QByteArray kBytes(20 * 1024, 'x');

// A folder of its own in the benchmarks' folder, holding kOtherFiles other files.
QString folderWithOthers(const QString& name) {
    const QString folder = bench::chosenFolder() + QStringLiteral("/work_file_calls/") + name;
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("can't make " + folder.toStdString());
    for (int i = 0; i < kOtherFiles; ++i) {
        QFile other(folder + QStringLiteral("/other %1.pdf").arg(i));
        if (!other.open(QIODevice::WriteOnly) || other.write("other") != 5)
            throw std::runtime_error("can't write into " + folder.toStdString());
    }
    return folder;
}

// Runs `make` once an iteration and reports the share's calls it made, in all and by kind;
// `tidy` runs between the iterations, uncounted and untimed (it removes what `make` made, so
// that every iteration meets the same folder).
void countCalls(benchmark::State& state, const std::function<void()>& make,
                const std::function<void()>& tidy) {
    bench::ShareCallKinds total;
    for (auto _ : state) {
        const bench::ShareCallKinds before = bench::shareCallKinds();
        make();
        total += bench::shareCallKinds() - before;
        state.PauseTiming();
        tidy();
        state.ResumeTiming();
    }
    const auto perIteration = [&state](quint64 calls) {
        return benchmark::Counter(double(calls) / double(state.iterations()));
    };
    state.counters["calls"] = perIteration(total.all());
    state.counters["lookups"] = perIteration(total.metadata);
    state.counters["opens"] = perIteration(total.opens);
    state.counters["closes"] = perIteration(total.closes);
    state.counters["locks"] = perIteration(total.locks);
    state.counters["writes"] = perIteration(total.writes);
    state.counters["syncs"] = perIteration(total.syncs);
    state.counters["reads"] = perIteration(total.reads);
}

void removeFile(const QString& path) {
    if (!QFile::remove(path))
        throw std::runtime_error("nothing made at " + path.toStdString());
}

// The plain file: the folder listed for what a failure left (a sweep), the bytes written under
// a hidden name beside the target and named without replacing anything (a new file), or over
// the target (a replaced one).
void BM_PlainFile(benchmark::State& state) {
    const bool replacing = state.range(0) != 0;
    const QString folder = folderWithOthers(QStringLiteral("plain"));
    const QString target = folder + QStringLiteral("/List.xlsx");
    if (replacing)
        os::writeNewFile(target, kBytes, nullptr);
    countCalls(
        state,
        [&] {
            QList<os::FolderEntry> entries;
            if (!os::listFolder(folder, entries))
                throw std::runtime_error("can't list the folder");
            QString work = folder + QStringLiteral("/.vesk-plain-0123456789abcdef.xlsx");
            if (!os::writeNewFile(work, kBytes, nullptr))
                throw std::runtime_error("can't write the plain file");
            const bool named =
                replacing ? ::rename(QFile::encodeName(work).constData(),
                                     QFile::encodeName(target).constData()) == 0
                          : os::renameWithoutReplacing(work, target) == os::RenameResult::Done;
            if (!named)
                throw std::runtime_error("can't name the plain file");
        },
        [&] {
            if (!replacing)
                removeFile(target);
        });
}
BENCHMARK(BM_PlainFile)->ArgName("replacing")->Arg(0)->Arg(1)->Iterations(20);

// An export as the program saves it (the workbook's bytes written by the writer into the work
// file), up to the file opened.
void BM_Export(benchmark::State& state) {
    const QString folder = folderWithOthers(QStringLiteral("export"));
    output::setExportFolder(folder);
    const os::UrlOpener previous = os::setUrlOpener([](const QUrl&) { return true; });
    QString made;
    countCalls(
        state,
        [&] {
            made = output::SaveAndOpenExport(
                QStringLiteral("List"), QStringLiteral(".xlsx"),
                [](const QString& path) { os::writeNewFile(path, kBytes, nullptr); },
                [](const QString&, const QString& reason) {
                    throw std::runtime_error(reason.toStdString());
                });
        },
        [&] { removeFile(made); });
    os::setUrlOpener(previous);
    output::setExportFolder(QString());
}
BENCHMARK(BM_Export)->Iterations(20);

// An attachment copied from a local file into the month's folder of the documents folder.
void BM_Attachment(benchmark::State& state) {
    const QString documents = folderWithOthers(QStringLiteral("documents"));
    const vb::OleDate day = vb::toOleDate(QDateTime(QDate(2027, 6, 2), QTime(8, 0)));
    const QString month = documents + QStringLiteral("/202706");
    folderWithOthers(QStringLiteral("documents/202706"));
    QTemporaryDir local;
    const QString source = local.filePath(QStringLiteral("scan.pdf"));
    os::writeNewFile(source, kBytes, nullptr);
    QString made;
    countCalls(
        state,
        [&] {
            const booking::AttachmentResult result =
                booking::AttachFile(source, documents + QLatin1Char('/'), day);
            if (result.kind != booking::AttachmentResult::Kind::Copied)
                throw std::runtime_error(result.errorText.toStdString());
            made = month + QLatin1Char('/') + result.newName;
        },
        [&] { removeFile(made); });
}
BENCHMARK(BM_Attachment)->Iterations(20);

// The settings file saved: the first save makes it, a later one replaces it.
void BM_SettingsSave(benchmark::State& state) {
    const bool first = state.range(0) != 0;
    const QString folder = folderWithOthers(QStringLiteral("program"));
    const QString path = folder + QStringLiteral("/vesk.ini");
    core::gAppPath = folder + QLatin1Char('/');
    core::gDBName = QStringLiteral("vesk.mdb");
    if (!first)
        os::writeNewFile(path, "DBname=other.mdb\r\n", nullptr);
    int turn = 0;
    countCalls(
        state,
        [&] {
            // A name of its own each time, so that every save writes the file.
            core::gDBName = QStringLiteral("vesk%1.mdb").arg(++turn);
            os::FileFailure failure;
            if (core::PointSettingsFile(path, core::gDBName, QString(), failure) ==
                core::SettingsPointing::Failed)
                throw std::runtime_error(failure.reason.toStdString());
        },
        [&] {
            if (first)
                removeFile(path);
        });
}
BENCHMARK(BM_SettingsSave)->ArgName("first")->Arg(1)->Arg(0)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(bench::chosenFolder() + QStringLiteral("/work_file_calls")).removeRecursively();
    return 0;
}
