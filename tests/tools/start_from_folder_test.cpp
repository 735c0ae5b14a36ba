// vesk-setup and vesk-handover started from the practice's network folder (the simulated
// share): a drop of the folder while the start copies the program ends the start with a line
// on stderr and a failure, never by a signal, and the same command run again works; where no copy
// can be made, each says once that it runs from the network folder, and why.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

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

// vesk-setup in the folder, started once so that the workstation has its copy. Every read of
// the program file after the start watches for SIGBUS is guarded; what the system and its loader
// read before is theirs to tell.
class SetupFolderDrops : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        program_ =
            placeInShare(*share_, QStringLiteral(VESK_SETUP_PROGRAM), QStringLiteral("vesk-setup"));
        const ProgramRun first = runProgram(program_, {QStringLiteral("--help")}, data_.path());
        ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    }

    // vesk-setup started with `arguments` (and the user's data folder `data`), its folder
    // dropping for `milliseconds` at the `after`-th read of the program file once the start
    // watches for SIGBUS.
    ProgramRun runDroppingAfterTheWatch(int after, int milliseconds, const QStringList& arguments,
                                        const QString& data) {
        const int hold = share_->holdCallsFrom(SimulatedShare::Call::Read, kFile, 1);
        return runProgram(
            program_, arguments, data,
            [this, hold, after, milliseconds](QProcess& p) {
                int rule = -1;
                const bool armed = ArmOnceWatching(*share_, kFile, hold, p.processId(), [&] {
                    rule = share_->failCall(SimulatedShare::Call::Read, kFile, after, 1,
                                            SimulatedShare::Then::ShareDrops);
                });
                EXPECT_TRUE(armed) << "the start set no watch of SIGBUS while it read";
                if (armed)
                    KeepDownAfterTheDrop(*share_, rule, milliseconds,
                                         [&p] { return !p.waitForFinished(1); });
                else
                    share_->clearCallRules();
            },
            Start::ThroughAShell);
    }

    // The reads of the program file a start with --help makes once it watches for SIGBUS.
    int readsAfterTheWatch() {
        const int hold = share_->holdCallsFrom(SimulatedShare::Call::Read, kFile, 1);
        int counted = -1;
        const ProgramRun run = runProgram(
            program_, {QStringLiteral("--help")}, data_.path(),
            [this, hold, &counted](QProcess& p) {
                ArmOnceWatching(*share_, kFile, hold, p.processId(), [&] {
                    counted = share_->failCall(SimulatedShare::Call::Read, kFile, 0);
                });
                p.waitForFinished(60000);
            },
            Start::ThroughAShell);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        const int reads = counted < 0 ? 0 : int(share_->callsSeen(counted));
        share_->clearCallRules();
        return reads;
    }

    static void expectNoSignal(const ProgramRun& run) {
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
    }

    const QString kFile = QStringLiteral("practice/vesk-setup");
    std::unique_ptr<SimulatedShare> share_;
    QString program_;
    QTemporaryDir data_;
};

// A drop of 1.5 seconds, shorter than the wait for the program's pages, at each of the 40 reads
// after the watch (as far as the start reads the file): the start waits and runs as if nothing
// happened.
TEST_F(SetupFolderDrops, ADropOfAMomentAtAnyReadIsWaitedFor) {
    for (int after = 1; after <= 40; ++after) {
        SCOPED_TRACE(testing::Message() << "read " << after << " after the watch");
        const ProgramRun run =
            runDroppingAfterTheWatch(after, 1500, {QStringLiteral("--help")}, data_.path());
        expectNoSignal(run);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.startsWith(QStringLiteral("usage: vesk-setup")))
            << run.output.toStdString();
        if (HasFailure())
            return;
    }
}

// A drop of 15 seconds, longer than that wait, at the first read after the watch and at one in the
// middle of the reads a start makes after it: the start runs the workstation's copy, which says
// that the folder can't be reached and ends with its failure, having made nothing; the same command
// works once the folder is back.
TEST_F(SetupFolderDrops, ALongDropEndsWithItsLineAndTheCommandRunsAgain) {
    const int reads = readsAfterTheWatch();
    ASSERT_GT(reads, 1);
    for (const int after : {1, reads / 2}) {
        SCOPED_TRACE(testing::Message() << "read " << after << " after the watch");
        QTemporaryDir target;
        const QStringList command = {target.filePath(QStringLiteral("vesk.mdb"))};
        const ProgramRun dropped = runDroppingAfterTheWatch(after, 15000, command, data_.path());
        expectNoSignal(dropped);
        EXPECT_EQ(dropped.exitCode, 1) << dropped.output.toStdString();
        EXPECT_TRUE(dropped.output.startsWith(QStringLiteral("vesk-setup: the program folder ")) &&
                    dropped.output.contains(QStringLiteral("can't be reached")))
            << dropped.output.toStdString();
        EXPECT_FALSE(QFile::exists(command.first()));
        const ProgramRun again = runProgram(program_, command, data_.path());
        EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
        EXPECT_TRUE(again.output.startsWith(QStringLiteral("Created ")))
            << again.output.toStdString();
    }
}

// A first start (no copy on this computer yet) whose folder stays away longer than the wait: the
// program can't run without its pages, and it ends with the watch's line, which names the
// folder, never by the signal.
TEST_F(SetupFolderDrops, AFirstStartWhoseFolderStaysAwayEndsWithTheWatchsLine) {
    QTemporaryDir noCopyYet;
    const ProgramRun run =
        runDroppingAfterTheWatch(1, 12000, {QStringLiteral("--help")}, noCopyYet.path());
    expectNoSignal(run);
    EXPECT_EQ(run.exitCode, 75) << run.output.toStdString();
    EXPECT_EQ(run.output, QStringLiteral("vesk-setup: the network folder that holds the program "
                                         "does not answer (") +
                              share_->path(QStringLiteral("practice")) +
                              QStringLiteral("); the program ends. Start it again once the folder "
                                             "answers.\n"));
}

// vesk-handover where no copy can be made (the user's data folder lies in the network folder):
// it runs from the folder, and says so once. A drop of 1.5 seconds at each of the 40 reads after
// its watch of SIGBUS is waited for, and it ends as it ends without one (no program of its key
// runs), never by a signal.
TEST(HandoverFromTheFolder, RunsFromTheFolderThroughADropAtAnyReadAfterItsWatch) {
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
        SCOPED_TRACE(testing::Message() << "read " << after << " after the watch");
        const int hold = share.holdCallsFrom(SimulatedShare::Call::Read, file, 1);
        const ProgramRun run = runProgram(
            program, arguments, data,
            [&](QProcess& p) {
                int rule = -1;
                const bool armed = ArmOnceWatching(share, file, hold, p.processId(), [&] {
                    rule = share.failCall(SimulatedShare::Call::Read, file, after, 1,
                                          SimulatedShare::Then::ShareDrops);
                });
                EXPECT_TRUE(armed) << "the start set no watch of SIGBUS while it read";
                if (armed)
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
