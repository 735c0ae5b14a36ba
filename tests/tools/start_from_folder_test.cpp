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

#include "program_in_share.h"
#include "support/simulated_share.h"

namespace {

struct ProgramRun {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString output;
};

// Starts the program with the user's data folder `data` and waits for its end; `during` runs
// while it runs.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& data,
                      const std::function<void(QProcess&)>& during = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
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
