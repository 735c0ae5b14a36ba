// Work files of other workstations on a shared folder: an export, an attachment, a settings
// save and a move of another workstation each stay untouched by this workstation's sweeps of
// the same folders, whatever its clock or its computer's id; what a killed workstation left
// goes with the next sweep where the share drops its locks, and stays where it keeps them.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <memory>

#include "booking/documentation_attachments.h"
#include "core/program_database.h"
#include "core/program_file.h"
#include "core/settings_file.h"
#include "file_tree.h"
#include "output/export_file.h"
#include "output/grid_export.h"
#include "platform/claim/work_file_list.h"
#include "platform/os/shell.h"
#include "platform/os/work_files.h"
#include "platform/ui/grid_model.h"
#include "settings/installation_move.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

// The shared folder, the kind of work a workstation does in it, and its name.
constexpr const char* kSharedRootVariable = "VESK_TEST_WORK_SHARE";
constexpr const char* kWorkKindsVariable = "VESK_TEST_WORK_KINDS";
constexpr const char* kWorkstationVariable = "VESK_TEST_WORKSTATION";
// Where set, the workstation does its work twice, under a second name, its sweeps this many
// milliseconds apart (the stated time, set for its second work).
constexpr const char* kSweepsApartVariable = "VESK_TEST_SWEEPS_APART_MS";
// Where set, the stated time (milliseconds) that a left work folder's time on the share must lie
// back before a sweep removes it, for the workstation's work from the start.
constexpr const char* kStatedTimeVariable = "VESK_TEST_STATED_TIME_MS";

const QStringList kWorkKinds = {"export", "attach", "save", "move"};

vb::OleDate attachmentDay() {
    return vb::toOleDate(QDateTime(QDate(2027, 6, 2), QTime(8, 0)));
}

// What a workstation's work of a kind leaves under its name in the shared folder `root`.
QString resultOf(const QString& kind, const QString& root, const QString& station) {
    if (kind == QLatin1String("export"))
        return root + "/documents/List " + station + ".xlsx";
    if (kind == QLatin1String("attach"))
        return root + "/documents/202706/" + station + "_20270602080000.PDF";
    if (kind == QLatin1String("save"))
        return root + "/program/" + station + ".ini";
    return root + "/net-" + station;
}

QByteArray attachedBytes(const QString& station) {
    return QByteArray(300 * 1024, 'a') + station.toUtf8();
}

// A workstation's work of one kind in the shared folder, done as the program does it.
class SharedWork : public ProgramDatabaseTest {
  protected:
    void carryOut(const QString& kind, const QString& root, const QString& station) {
        if (kind == QLatin1String("export"))
            exportList(root, station);
        else if (kind == QLatin1String("attach"))
            attach(root, station);
        else if (kind == QLatin1String("save"))
            saveSettings(root, station);
        else if (kind == QLatin1String("move"))
            move(root, station);
        else
            claim::removeListedWorkFiles();  // its next start
    }

  private:
    void exportList(const QString& root, const QString& station) {
        output::setExportFolder(root + "/documents");
        QStringList opened;
        const os::UrlOpener previous = os::setUrlOpener([&opened](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        ui::GridModel grid;
        grid.setRows(2);
        grid.setCols(1);
        grid.setFixedRows(1);
        grid.setTextMatrix(1, 0, station);
        {
            PromptScript prompts;
            prompts.expectMessage("Do you want to export this list to MS Excel?", ui::vbOK);
            output::ExportGridToExcel(grid, "List " + station, true);
        }
        os::setUrlOpener(previous);
        output::setExportFolder(QString());
        EXPECT_EQ(opened, QStringList{resultOf("export", root, station)});
    }
    void attach(const QString& root, const QString& station) {
        const QString source = folder_.filePath(station + ".pdf");
        file_tree::write(source, attachedBytes(station));
        const booking::AttachmentResult result =
            booking::AttachFile(source, root + "/documents/", attachmentDay());
        ASSERT_EQ(result.kind, booking::AttachmentResult::Kind::Copied)
            << result.errorText.toStdString();
        EXPECT_EQ(root + "/documents/202706/" + result.newName, resultOf("attach", root, station));
    }
    void saveSettings(const QString& root, const QString& station) {
        core::gDBName = station + ".mdb";
        PromptScript prompts;
        core::WriteIniFile(resultOf("save", root, station));
        EXPECT_EQ(prompts.messages(), QStringList());
    }
    void move(const QString& root, const QString& station) {
        const QString program = folder_.filePath("program-" + station);
        file_tree::write(program + "/vesk", "program " + station.toUtf8());
        file_tree::write(program + "/vesk.ini", "DBname=vesk.mdb\r\n");
        ASSERT_TRUE(QFile::copy(path_, program + "/vesk.mdb"));
        core::setProgramFilePath(program + "/vesk");
        core::gAppPath = program + '/';
        settings::Installation installation = settings::CurrentInstallation();
        installation.database = program + "/vesk.mdb";
        const QString target = resultOf("move", root, station);
        ASSERT_TRUE(QDir().mkpath(target));
        const settings::InstallationCopyResult result =
            settings::CopyInstallation(installation, target, [] { return QStringList(); });
        core::setProgramFilePath(QString());
        EXPECT_TRUE(result.done) << result.error.toStdString();
    }
};

// Another workstation: does the work of the kinds it is given in the shared folder.
using WorkFileStationProcess = SharedWork;

TEST_F(WorkFileStationProcess, DoesItsWork) {
    const QString root = qEnvironmentVariable(kSharedRootVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "runs as a workstation of WorkFilesOnAShare";
    const QString station = qEnvironmentVariable(kWorkstationVariable);
    const QStringList kinds = qEnvironmentVariable(kWorkKindsVariable).split(',');
    if (qEnvironmentVariableIsSet(kStatedTimeVariable))
        os::setUnclaimedApart(
            std::chrono::milliseconds(qEnvironmentVariableIntValue(kStatedTimeVariable)));
    for (const QString& kind : kinds)
        carryOut(kind, root, station);
    if (!qEnvironmentVariableIsSet(kSweepsApartVariable))
        return;
    // Its second sweeps come that much later (and a tenth of a second, for the share's coarse
    // clock), when what had not changed at its first has not changed for that long.
    const std::chrono::milliseconds apart(qEnvironmentVariableIntValue(kSweepsApartVariable));
    os::setUnclaimedApart(apart);
    QElapsedTimer passed;
    passed.start();
    while (passed.elapsed() <= apart.count() + 100)
        QThread::msleep(10);
    for (const QString& kind : kinds)
        carryOut(kind, root, station + "-again");
}

// Whether the file or folder at `path` is whole: the work of `kind` of `station` as it did it.
::testing::AssertionResult whole(const QString& kind, const QString& path, const QString& station) {
    const QFileInfo info(path);
    if (!info.exists())
        return ::testing::AssertionFailure() << path.toStdString() << " is missing";
    QByteArray expected;
    QString file = path;
    if (kind == QLatin1String("attach")) {
        expected = attachedBytes(station);
    } else if (kind == QLatin1String("save")) {
        expected = "DBname=" + station.toUtf8() + ".mdb\r\n";
    } else if (kind == QLatin1String("move")) {
        expected = "program " + station.toUtf8();
        file = path + "/vesk";
        const QStringList entries = file_tree::entries(path);
        const QStringList installation = {"help", "help/index.htm", "vesk", "vesk.ini", "vesk.mdb"};
        if (entries != QStringList({"vesk", "vesk.ini", "vesk.mdb"}) && entries != installation)
            return ::testing::AssertionFailure()
                   << path.toStdString() << " holds " << entries.join(", ").toStdString();
    } else {
        // A workbook is a zip archive, which ends with its central directory's end record.
        const QByteArray bytes = file_tree::read(path);
        if (bytes.size() < 22 || !bytes.startsWith("PK\x03\x04") ||
            bytes.lastIndexOf("PK\x05\x06") != bytes.size() - 22)
            return ::testing::AssertionFailure() << path.toStdString() << " is no whole workbook";
        return ::testing::AssertionSuccess();
    }
    if (file_tree::read(file) != expected)
        return ::testing::AssertionFailure() << file.toStdString() << " is not as written";
    return ::testing::AssertionSuccess();
}

// The work files and folders under `root`: names the program gives them while it works.
QStringList workEntries(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.startsWith(".vesk-") || name.contains(".vesk-part"))
            found << QDir(root).relativeFilePath(path);
    }
    found.sort();
    return found;
}

// The entries that lie in none of the others.
QStringList outermost(const QStringList& entries) {
    QStringList found;
    for (const QString& entry : entries) {
        if (std::none_of(entries.begin(), entries.end(),
                         [&entry](const QString& other) { return entry.startsWith(other + '/'); }))
            found << entry;
    }
    return found;
}

// Sets every time of every entry under `folder` back by `seconds`.
void dateBack(const QString& folder, qint64 seconds) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0)
            continue;
        const struct timespec times[2] = {{info.st_atim.tv_sec - seconds, 0},
                                          {info.st_mtim.tv_sec - seconds, 0}};
        ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// The arguments of unshare that start a workstation in namespaces of its own, in which none of
// this computer's processes runs: a copy of this computer's system (its machine id), or
// another computer (the machine id in the file `otherId`).
QStringList copyOfThisComputer() {
    return {"--user", "--map-root-user", "--pid", "--fork", "--kill-child"};
}
QStringList anotherComputer(const QString& otherId) {
    return copyOfThisComputer() +
           QStringList{"--mount", "sh", "-c",
                       "for id in /etc/machine-id /var/lib/dbus/machine-id; do [ ! -e $id ] || "
                       "mount --bind \"$0\" $id || exit 9; done; exec \"$@\"",
                       otherId};
}

// The arguments of unshare that start a workstation as another computer of the same system
// image: a host name of its own.
QStringList anotherHost() {
    return {"--user", "--map-root-user",
            "--uts",  "sh",
            "-c",     "hostname another-computer || exit 9; exec \"$@\"",
            "sh"};
}

// Why no workstation can be started so here, or "".
QString namespacesUnavailable(const QString& otherId) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return QStringLiteral(
            "no unshare here (util-linux): no workstation can be started as another computer");
    for (const QStringList& arguments :
         {copyOfThisComputer(), anotherComputer(otherId), anotherHost()}) {
        if (QProcess::execute(unshare, arguments + QStringList{"true"}) != 0)
            return QStringLiteral(
                "user namespaces (or mounts in them) are refused here: no workstation can be "
                "started as another computer");
    }
    return QString();
}

class WorkFilesOnAShare : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        root_ = share_->path("work");
        ASSERT_TRUE(QDir().mkpath(root_ + "/documents/202706"));
        ASSERT_TRUE(QDir().mkpath(root_ + "/program"));
    }
    // A call held for a test goes on before the processes are ended that may wait for it.
    void TearDown() override { releaseMakers(); }

    // A workstation doing the work of the kinds given in the shared folder, with local files
    // (its local data folder among them) of its own, or with the local data folder that all
    // workstations share where sharedData_ is set (a user whose home lies on the network).
    std::unique_ptr<TestProcess> station(const QString& name, const QStringList& kinds) {
        auto process = std::make_unique<TestProcess>("WorkFileStationProcess.DoesItsWork");
        process->setVariable(kSharedRootVariable, root_);
        process->setVariable(kWorkKindsVariable, kinds.join(','));
        process->setVariable(kWorkstationVariable, name);
        process->setVariable("TMPDIR", local_.path());
        process->setVariable("XDG_DATA_HOME",
                             local_.filePath(sharedData_ ? QString("data") : "data-" + name));
        return process;
    }

    // Starts a workstation per kind of work, each held at its first write into its work file
    // or folder; true once every one is held there.
    bool startHeldMakers(const QStringList& kinds = kWorkKinds) {
        const QMap<QString, QString> moments = {{"export", "*/documents/.vesk-export-"},
                                                {"attach", "*/.vesk-attach-"},
                                                {"save", "*/program/.vesk-save-"},
                                                {"move", "*/.vesk-move-"}};
        makers_.clear();
        for (const QString& kind : kinds) {
            holds_ << share_->holdCall(SimulatedShare::Call::Write, moments[kind], 1);
            makers_.push_back(station("maker-" + kind, {kind}));
            if (!makers_.back()->start())
                return false;
        }
        for (int i = 0; i < kinds.size(); ++i) {
            while (!share_->callHeld(holds_[i])) {
                if (!makers_[i]->running()) {
                    ADD_FAILURE() << "the " << kinds[i].toStdString()
                                  << " ended before it wrote: " << makers_[i]->passes(0);
                    return false;
                }
                QThread::msleep(1);
            }
        }
        return true;
    }
    void releaseMakers() {
        for (const int hold : holds_)
            share_->releaseCall(hold);
        holds_.clear();
    }
    // Kills the makers in the writes they wait in: each ends once the share has answered it.
    void killHeldMakers() {
        for (const std::unique_ptr<TestProcess>& maker : makers_)
            ::kill(pid_t(maker->process().processId()), SIGKILL);
        releaseMakers();
        for (const std::unique_ptr<TestProcess>& maker : makers_) {
            maker->process().waitForFinished(-1);
            EXPECT_EQ(maker->process().exitStatus(), QProcess::CrashExit);
        }
    }
    // Runs a workstation that sweeps every folder of the makers as its own work of each kind
    // does, started through `launcher` when given. One that does not end within a minute waits
    // for a maker's write under way: it is removing the maker's work file. The makers go on
    // then, so that it can end.
    // With `twiceApart`, the workstation does its work twice, its sweeps the stated time apart
    // (a short one), so that what its first sweep found unclaimed its second may remove.
    ::testing::AssertionResult sweep(const QStringList& kinds = kWorkKinds,
                                     const QString& launcher = {},
                                     const QStringList& arguments = {}, bool twiceApart = false) {
        const std::unique_ptr<TestProcess> sweeper = station("sweeper", kinds);
        if (twiceApart)
            sweeper->setVariable(kSweepsApartVariable, QStringLiteral("300"));
        if (!launcher.isEmpty())
            sweeper->startThrough(launcher, arguments);
        if (const ::testing::AssertionResult started = sweeper->start(); !started)
            return started;
        if (!sweeper->process().waitForFinished(60000)) {
            releaseMakers();
            return ::testing::AssertionFailure()
                   << "the sweep waited for another workstation's work under way";
        }
        return sweeper->passes();
    }

    // A machine id of another computer, in a file.
    QString otherMachineId() {
        const QString id = local_.filePath("machine-id");
        if (!QFile::exists(id))
            file_tree::write(id, "0123456789abcdef0123456789abcdef\n");
        return id;
    }
    // The unshare program that starts a workstation as another computer; "" with `why` set where
    // none can be started so here.
    QString unshareProgram(QString& why) {
        why = namespacesUnavailable(otherMachineId());
        return why.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("unshare"))
                             : QString();
    }

    std::unique_ptr<SimulatedShare> share_;
    QString root_;
    // The workstations' local files.
    QTemporaryDir local_;
    QList<int> holds_;
    std::vector<std::unique_ptr<TestProcess>> makers_;
    bool sharedData_ = false;
};

TEST_F(WorkFilesOnAShare, AnotherWorkstationsSweepsLeaveEveryWorkInProgressWhole) {
    QString why;
    const QString unshare = unshareProgram(why);
    if (unshare.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString otherId = otherMachineId();
    // The sweeping workstation runs in namespaces of its own: none of the makers' processes
    // runs there, as on another computer. It has this computer's machine id (a copy of one
    // system image), or another computer's id and a clock two hours ahead of the file
    // server's, as the makers' files dated two hours back show it.
    struct Sweeper {
        const char* what;
        QStringList arguments;
        bool clockAhead;
    };
    for (const Sweeper& sweeper :
         {Sweeper{"a copy of this computer's system", copyOfThisComputer(), false},
          Sweeper{"another computer, its clock two hours ahead", anotherComputer(otherId), true}}) {
        SCOPED_TRACE(sweeper.what);
        ASSERT_TRUE(startHeldMakers());
        if (sweeper.clockAhead)
            dateBack(share_->backingPath("work"), 2 * 60 * 60);
        EXPECT_TRUE(sweep(kWorkKinds, unshare, sweeper.arguments));
        releaseMakers();
        for (int i = 0; i < kWorkKinds.size(); ++i) {
            const QString station = "maker-" + kWorkKinds[i];
            EXPECT_TRUE(makers_[i]->passes()) << kWorkKinds[i].toStdString();
            EXPECT_TRUE(whole(kWorkKinds[i], resultOf(kWorkKinds[i], root_, station), station));
            EXPECT_TRUE(whole(kWorkKinds[i], resultOf(kWorkKinds[i], root_, "sweeper"), "sweeper"));
        }
        EXPECT_EQ(workEntries(root_), QStringList());
        ASSERT_TRUE(QDir(root_).removeRecursively());
        SetUp();
    }
}

TEST_F(WorkFilesOnAShare, AKilledWorkstationsWorkGoesWhereTheShareDropsItsLocksAndStaysElsewhere) {
    for (const bool keptLocks : {false, true}) {
        SCOPED_TRACE(keptLocks ? "the share keeps a dead client's locks"
                               : "the share drops a dead client's locks");
        share_->keepLocks(keptLocks);
        ASSERT_TRUE(startHeldMakers());
        killHeldMakers();
        const QStringList left = outermost(workEntries(root_));
        ASSERT_EQ(left.size(), kWorkKinds.size()) << left.join(", ").toStdString();
        EXPECT_TRUE(sweep(kWorkKinds, {}, {}, true));
        for (const QString& kind : kWorkKinds) {
            EXPECT_TRUE(whole(kind, resultOf(kind, root_, "sweeper"), "sweeper"));
            EXPECT_TRUE(whole(kind, resultOf(kind, root_, "sweeper-again"), "sweeper-again"));
        }
        EXPECT_EQ(outermost(workEntries(root_)), keptLocks ? left : QStringList());
        share_->keepLocks(false);
        share_.reset();
        SetUp();
    }
}

// What a killed maker left goes with the next work of its kind in its folder, its own next start
// among them, once its time on the share lies the stated time back: one sweep, by a workstation
// that never saw it before. One whose time is newer stays for a later sweep.
TEST_F(WorkFilesOnAShare, AKilledMakersWorkGoesWithTheNextWorkOfItsKind) {
    constexpr qint64 kStatedTime = 300;
    ASSERT_TRUE(startHeldMakers());
    killHeldMakers();
    QElapsedTimer killed;
    killed.start();
    const QStringList left = outermost(workEntries(root_));
    ASSERT_EQ(left.size(), kWorkKinds.size()) << left.join(", ").toStdString();
    // Each maker's next start, the time stated far longer than has passed: nothing goes.
    const auto nextStarts = [&](qint64 statedTime, const QString& round) {
        for (const QString& kind : kWorkKinds) {
            const std::unique_ptr<TestProcess> maker = station("maker-" + kind + round, {kind});
            maker->setVariable(kStatedTimeVariable, QString::number(statedTime));
            EXPECT_TRUE(maker->start());
            EXPECT_TRUE(maker->passes()) << kind.toStdString();
            EXPECT_TRUE(whole(kind, resultOf(kind, root_, "maker-" + kind + round),
                              "maker-" + kind + round));
        }
    };
    nextStarts(60 * 60 * 1000, "-early");
    EXPECT_EQ(outermost(workEntries(root_)), left);
    // The share stamps its times from a coarse clock, up to a tick behind: a tenth of a second
    // more is waited.
    while (killed.elapsed() <= kStatedTime + 100)
        QThread::msleep(10);
    nextStarts(kStatedTime, "-again");
    EXPECT_EQ(workEntries(root_), QStringList());
}

// A share without locks: nothing can be claimed, so no sweep of another workstation removes a
// work file there; what a run left is removed at a start on the computer that ran it, once the
// run has ended. The workstations share one local data folder (a user whose home lies on the
// network), in which each notes what it left: a start on this computer or on another while the
// makers work leaves their work whole.
TEST_F(WorkFilesOnAShare, WithoutLocksOnlyAStartOfTheMakersComputerRemovesWhatAnEndedRunLeft) {
    QString why;
    const QString unshare = unshareProgram(why);
    if (unshare.isEmpty())
        GTEST_SKIP() << why.toStdString();
    share_->offerLocks(false);
    sharedData_ = true;
    // A start of the program: on this computer, or on another one (a host name of its own).
    const auto start = [&](bool here) {
        const std::unique_ptr<TestProcess> starting = station("starting", {"start"});
        if (!here)
            starting->startThrough(unshare, anotherHost());
        EXPECT_TRUE(starting->start());
        EXPECT_TRUE(starting->passes());
    };
    // A move copies a database, which can't be written on a share without locks.
    const QStringList kinds = {"export", "attach", "save"};
    ASSERT_TRUE(startHeldMakers(kinds));
    const QStringList live = outermost(workEntries(root_));
    ASSERT_EQ(live.size(), kinds.size()) << live.join(", ").toStdString();
    for (const bool here : {true, false}) {
        start(here);
        EXPECT_EQ(outermost(workEntries(root_)), live) << (here ? "here" : "elsewhere");
    }
    EXPECT_TRUE(sweep(kinds));
    EXPECT_EQ(outermost(workEntries(root_)), live);
    releaseMakers();
    for (int i = 0; i < kinds.size(); ++i) {
        const QString station = "maker-" + kinds[i];
        EXPECT_TRUE(makers_[i]->passes()) << kinds[i].toStdString();
        EXPECT_TRUE(whole(kinds[i], resultOf(kinds[i], root_, station), station));
    }
    EXPECT_EQ(workEntries(root_), QStringList());

    // Killed, the makers leave their work: another computer's start leaves it, as it can't tell
    // whether those runs ended; a start on their own computer removes it.
    for (const QString& kind : kinds)
        ASSERT_TRUE(QFile::remove(resultOf(kind, root_, "maker-" + kind)));
    ASSERT_TRUE(startHeldMakers(kinds));
    killHeldMakers();
    const QStringList left = outermost(workEntries(root_));
    ASSERT_EQ(left.size(), kinds.size()) << left.join(", ").toStdString();
    start(false);
    EXPECT_EQ(outermost(workEntries(root_)), left);
    start(true);
    EXPECT_EQ(workEntries(root_), QStringList());
}

}  // namespace
