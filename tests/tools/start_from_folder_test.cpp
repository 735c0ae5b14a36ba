// vesk-setup and vesk-handover started from the practice's network folder (the simulated
// share): a drop of the folder at any read of the program file that the program's code makes,
// first and later starts, is waited for, or where it lasts past the wait is told by the
// workstation's copy or the line of the start's watch, never by a signal; a drop while the start
// copies the program ends the start with a line on stderr and a failure, and the same command
// run again works; where no copy can be made, each says once that it runs from the network
// folder, and why.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "platform/os/running_image.h"
#include "program_in_share.h"
#include "support/program_file_reads.h"
#include "support/simulated_share.h"

namespace {

struct ProgramRun {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString output;
};

enum class Start { Directly, ThroughAShell };

// Starts the program with the user's data folder `data` and waits for its end; `during` runs
// while it runs. Through a shell that runs it in its place, the start does not wait for the
// system's first reads of the program file, which a test may hold.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& data,
                      const std::function<void(QProcess&)>& during = {},
                      Start how = Start::Directly) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    if (how == Start::ThroughAShell)
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           SanitizerOptionsLeavingBusErrorsToTheProgram());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (how == Start::ThroughAShell)
        process.start(
            QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\""), program} +
                arguments);
    else
        process.start(program, arguments);
    process.closeWriteChannel();
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    if (during)
        during(process);
    process.waitForFinished(120000);
    run.status = process.exitStatus();
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

TEST(SetupFromTheFolder, ADropWhileItCopiesItselfIsAFailureAndTheCommandRunsAgain) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString program =
        placeInShare(share, QStringLiteral(VESK_SETUP_PROGRAM), QStringLiteral("vesk-setup"));
    // A read of the copy that a first start makes: the middle one of the reads it makes beyond
    // those of a later start, which runs the copy it finds. How many reads the start's own
    // pages take varies by a few from start to start, so a read counted from the end could
    // fall before the copy or after the last read.
    int copyRead = 0;
    {
        QTemporaryDir counting;
        quint64 reads[2] = {};
        for (quint64& seen : reads) {
            const int counted = share.failCall(SimulatedShare::Call::Read,
                                               QStringLiteral("practice/vesk-setup"), 0);
            const ProgramRun run = runProgram(program, {QStringLiteral("--help")}, counting.path());
            ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            seen = share.callsSeen(counted);
            share.clearCallRules();
        }
        ASSERT_GT(reads[0], reads[1] + 4) << "a first start reads its copy beyond a later one";
        copyRead = int(reads[1] + (reads[0] - reads[1]) / 2);
    }

    // The share drops at a read of the copy, and is back once the setup ended.
    QTemporaryDir data;
    QTemporaryDir target;
    const QStringList command = {target.filePath(QStringLiteral("vesk.mdb"))};
    const int held =
        share.holdCall(SimulatedShare::Call::Read, QStringLiteral("practice/vesk-setup"), copyRead);
    const ProgramRun dropped =
        runProgram(program, command, data.path(), [&share, held](QProcess& p) {
            QElapsedTimer waited;
            waited.start();
            while (!share.callHeld(held) && p.state() != QProcess::NotRunning &&
                   waited.elapsed() < 60000)
                p.waitForFinished(5);
            share.fail(SimulatedShare::Fail::Eio);
            share.releaseCall(held);
            p.waitForFinished(60000);
            share.fail(SimulatedShare::Fail::Off);
        });
    share.clearCallRules();
    EXPECT_EQ(dropped.status, QProcess::NormalExit) << dropped.output.toStdString();
    EXPECT_EQ(dropped.exitCode, 1) << dropped.output.toStdString();
    EXPECT_TRUE(dropped.output.contains(QStringLiteral("vesk-setup: the program folder ")) &&
                dropped.output.contains(QStringLiteral("can't be reached")))
        << dropped.output.toStdString();
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("vesk.mdb"))));

    const ProgramRun again = runProgram(program, command, data.path());
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_TRUE(again.output.startsWith(QStringLiteral("Created "))) << again.output.toStdString();
}

// A program beside Vesk as the practice's folder holds it, and a piece of its work.
struct Tool {
    const char* built;
    const char* name;
    // The work, in the empty folder `scratch`, and the file it makes there (nullptr: none).
    QStringList (*work)(const QString& scratch);
    const char* makes;
    // How the work ends where the folder answers: the exit code, and what its output holds (a
    // drop that the start did not wait for, at a read it did not need, may meet its copy; where it
    // can't make one, it says so, and runs from the folder).
    int exitCode;
    const char* says;
    // How the workstation's copy ends it where the folder does not answer: the exit code, and
    // what its output holds after the program's name.
    int awayExitCode;
    const char* awaySays;
};

const Tool kTools[] = {
    {VESK_SETUP_PROGRAM, "vesk-setup",
     [](const QString& scratch) { return QStringList{scratch + QStringLiteral("/vesk.mdb")}; },
     "vesk.mdb", 0, "Created ", 1, "the program folder "},
    // No program of this key runs.
    {VESK_HANDOVER_PROGRAM, "vesk-handover",
     [](const QString&) {
         return QStringList{QStringLiteral("--key"), QStringLiteral("none")};
     },
     nullptr, 3, "vesk-handover: the program is not running", 3, "the program is not running"},
};

// The program in the folder. A later start finds the copy that its first start made on this
// computer; a first start finds none (a new data folder of the user's). A drop is placed at a read
// of the program file from the first one its code makes on, after the system's and its loader's
// and the one of the page of its first instruction, which no code of the program can guard: its
// guard sets its watch of SIGBUS before any read of its own, and takes its other pages.
class FolderDrops : public ::testing::TestWithParam<Tool> {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        file_ = QStringLiteral("practice/") + QLatin1String(GetParam().name);
        program_ =
            placeInShare(*share_, QLatin1String(GetParam().built), QLatin1String(GetParam().name));
        QTemporaryDir scratch;
        const ProgramRun first =
            runProgram(program_, GetParam().work(scratch.path()), data_.path());
        ASSERT_EQ(first.exitCode, GetParam().exitCode) << first.output.toStdString();
    }

    enum class Kind { First, Later };
    // The work started (first or later start), its folder dropping for `milliseconds` at its
    // code's `after`-th read of the program file; the folder is back when it ended.
    ProgramRun runDropping(Kind kind, int after, int milliseconds, const QString& scratch) {
        QTemporaryDir fresh;
        const int hold = share_->holdCallsFrom(SimulatedShare::Call::Read, file_, 1);
        return runProgram(
            program_, GetParam().work(scratch), kind == Kind::Later ? data_.path() : fresh.path(),
            [this, hold, after, milliseconds](QProcess& p) {
                int rule = -1;
                const CodeReads reads =
                    ArmAtTheCodesFirstRead(*share_, file_, hold, p.processId(), [&] {
                        rule = share_->failCall(SimulatedShare::Call::Read, file_, after, 1,
                                                SimulatedShare::Then::ShareDrops);
                    });
                EXPECT_TRUE(reads.armed) << "the start's code read nothing";
                EXPECT_TRUE(reads.watching) << "the code read before it watched for SIGBUS";
                if (reads.armed)
                    KeepDownAfterTheDrop(*share_, rule, milliseconds,
                                         [&p] { return !p.waitForFinished(1); });
                else
                    share_->clearCallRules();
            },
            Start::ThroughAShell);
    }

    // The reads of the program file that the code of a later start makes.
    int readsOfTheCode() {
        QTemporaryDir scratch;
        const int hold = share_->holdCallsFrom(SimulatedShare::Call::Read, file_, 1);
        int counted = -1;
        const ProgramRun run = runProgram(
            program_, GetParam().work(scratch.path()), data_.path(),
            [this, hold, &counted](QProcess& p) {
                ArmAtTheCodesFirstRead(*share_, file_, hold, p.processId(), [&] {
                    counted = share_->failCall(SimulatedShare::Call::Read, file_, 0);
                });
                p.waitForFinished(60000);
            },
            Start::ThroughAShell);
        EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output.toStdString();
        const int reads = counted < 0 ? 0 : int(share_->callsSeen(counted));
        share_->clearCallRules();
        return reads;
    }

    // The first read of the code, and one in the middle of those a later start's code makes.
    std::vector<int> firstAndMiddleRead() {
        const int reads = readsOfTheCode();
        EXPECT_GT(reads, 0);
        std::vector<int> after = {1};
        if (reads / 2 > 1)
            after.push_back(reads / 2);
        return after;
    }

    // The work ended as it ends where the folder answers, having made what it makes.
    static void expectDone(const ProgramRun& run, const QString& scratch) {
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(GetParam().says)))
            << run.output.toStdString();
        if (GetParam().makes != nullptr) {
            EXPECT_TRUE(
                QFile::exists(scratch + QLatin1Char('/') + QLatin1String(GetParam().makes)));
        }
    }

    std::unique_ptr<SimulatedShare> share_;
    QString file_;
    QString program_;
    QTemporaryDir data_;
};

// A drop of 1.5 seconds, shorter than the wait for the program's pages, at each of the first 40
// reads of a later start's code (as far as it reads the file): the start waits and the work is
// done as if nothing happened.
TEST_P(FolderDrops, ADropOfAMomentAtAnyReadIsWaitedFor) {
    for (int after = 1; after <= 40; ++after) {
        SCOPED_TRACE(testing::Message() << "read " << after << " of the code");
        QTemporaryDir scratch;
        expectDone(runDropping(Kind::Later, after, 1500, scratch.path()), scratch.path());
        if (HasFailure())
            return;
    }
}

// A drop of 12 seconds, longer than that wait, at the first read of a later start's code and at
// one in the middle of its reads: the start runs the workstation's copy, which can't reach the
// folder and ends its work as it ends without it, never by a signal, having made nothing; the
// same work is done once the folder is back.
TEST_P(FolderDrops, ALongDropRunsTheWorkstationsCopyAndTheWorkIsDoneAgain) {
    for (const int after : firstAndMiddleRead()) {
        SCOPED_TRACE(testing::Message() << "read " << after << " of the code");
        QTemporaryDir scratch;
        const ProgramRun dropped = runDropping(Kind::Later, after, 12000, scratch.path());
        EXPECT_EQ(dropped.status, QProcess::NormalExit) << dropped.output.toStdString();
        EXPECT_EQ(dropped.exitCode, GetParam().awayExitCode) << dropped.output.toStdString();
        EXPECT_TRUE(dropped.output.contains(QLatin1String(GetParam().name) + QStringLiteral(": ") +
                                            QLatin1String(GetParam().awaySays)))
            << dropped.output.toStdString();
        if (GetParam().makes != nullptr) {
            EXPECT_FALSE(QFile::exists(scratch.filePath(QLatin1String(GetParam().makes))));
        }
        expectDone(runProgram(program_, GetParam().work(scratch.path()), data_.path()),
                   scratch.path());
        if (HasFailure())
            return;
    }
}

// A first start (no copy on this computer yet) whose folder drops at the first read of its code or
// at one in the middle of the reads that take the program's pages: a drop of 1.5 seconds is waited
// for, and the work is done. Where the folder stays away for 12 seconds, longer than the wait, a
// program that can't take its pages can't run without them, and it ends with the watch's line,
// which names the folder; one whose drop met a read it did not need (the system's read-ahead)
// goes on and meets the folder away as it makes its copy, and says so as its copy would. Never by
// the signal.
TEST_P(FolderDrops, AFirstStartWaitsForTheFolderOrEndsWithTheWatchsLine) {
    for (const int after : firstAndMiddleRead()) {
        for (const int milliseconds : {1500, 12000}) {
            SCOPED_TRACE(testing::Message() << "read " << after << " of the code, a drop of "
                                            << milliseconds << " ms");
            QTemporaryDir scratch;
            const ProgramRun run = runDropping(Kind::First, after, milliseconds, scratch.path());
            if (milliseconds < os::kImageWaitSeconds * 1000) {
                expectDone(run, scratch.path());
                continue;
            }
            EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
            const QString name = QLatin1String(GetParam().name) + QStringLiteral(": ");
            const bool lineOfTheWatch =
                run.exitCode == os::kExitFolderDropped &&
                run.output == name +
                                  QStringLiteral(
                                      "the network folder that holds the program does "
                                      "not answer (") +
                                  share_->path(QStringLiteral("practice")) +
                                  QStringLiteral(
                                      "); the program ends. Start it again once the "
                                      "folder answers.\n");
            const bool toldByTheProgram =
                run.exitCode == GetParam().awayExitCode &&
                run.output.contains(name + QLatin1String(GetParam().awaySays));
            EXPECT_TRUE(lineOfTheWatch || toldByTheProgram)
                << "exit status " << run.exitCode << ": " << run.output.toStdString();
            if (HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, FolderDrops, ::testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<Tool>& tool) {
                             return std::string(tool.param.name).substr(5);  // after "vesk-"
                         });

// vesk-handover where no copy can be made (the user's data folder lies in the network folder):
// it runs from the folder, and says so once. A drop of 1.5 seconds at each of the first 40 reads
// of its code is waited for, and it ends as it ends without one (no program of its key
// runs), never by a signal.
TEST(HandoverFromTheFolder, RunsFromTheFolderThroughADropAtAnyReadOfItsCode) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString file = QStringLiteral("practice/vesk-handover");
    const QString program =
        placeInShare(share, QStringLiteral(VESK_HANDOVER_PROGRAM), QStringLiteral("vesk-handover"));
    const QString data = share.path(QStringLiteral("data"));
    const QStringList arguments = {QStringLiteral("--key"), QStringLiteral("none")};
    for (int after = 1; after <= 40; ++after) {
        SCOPED_TRACE(testing::Message() << "read " << after << " of the code");
        const int hold = share.holdCallsFrom(SimulatedShare::Call::Read, file, 1);
        const ProgramRun run = runProgram(
            program, arguments, data,
            [&](QProcess& p) {
                int rule = -1;
                const CodeReads reads =
                    ArmAtTheCodesFirstRead(share, file, hold, p.processId(), [&] {
                        rule = share.failCall(SimulatedShare::Call::Read, file, after, 1,
                                              SimulatedShare::Then::ShareDrops);
                    });
                EXPECT_TRUE(reads.armed) << "the start's code read nothing";
                EXPECT_TRUE(reads.watching) << "the code read before it watched for SIGBUS";
                if (reads.armed)
                    KeepDownAfterTheDrop(share, rule, 1500, [&p] { return !p.waitForFinished(1); });
                else
                    share.clearCallRules();
            },
            Start::ThroughAShell);
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
        EXPECT_EQ(run.output.count(QStringLiteral("vesk-handover: runs from the network folder")),
                  1)
            << run.output.toStdString();
        if (HasFailure())
            return;
    }
}

// The user's data folder lies in the network folder itself: no copy is made, and each program
// says so once, naming the folder.
TEST(ProgramsBesideVeskFromTheFolder, SayOnceThatTheyRunFromTheNetworkFolderAndWhy) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString data = share.path(QStringLiteral("data"));
    const QString line = QStringLiteral("runs from the network folder");
    struct Case {
        const char* built;
        const char* name;
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {VESK_SETUP_PROGRAM, "vesk-setup", {QStringLiteral("--help")}, 0},
        // No program of this key runs: the client says so after its start.
        {VESK_HANDOVER_PROGRAM,
         "vesk-handover",
         {QStringLiteral("--key"), QStringLiteral("none")},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program =
            placeInShare(share, QString::fromLatin1(c.built), QString::fromLatin1(c.name));
        const ProgramRun run = runProgram(program, c.arguments, data);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_EQ(run.output.count(line), 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(c.name) + QStringLiteral(": ") + line))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(data)) << run.output.toStdString();
    }
}

}  // namespace
