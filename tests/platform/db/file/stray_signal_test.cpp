// A signal that the program does not send itself (SIGURG, with which the writers' turn
// withdraws a request) comes to every thread of a workstation in turn while it waits for the
// turn that another holds on the share: it still saves, withdraws its request, leaves no
// thread waiting in a lock request and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

#include "lock_waits.h"
#include "platform/db/database.h"
#include "platform/db/file/write_turn.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

constexpr const char* kStraySignalPath = "VESK_TEST_STRAY_SIGNAL_DATABASE";
constexpr const char* kStraySignalSync = "VESK_TEST_STRAY_SIGNAL_SYNC";

// Runs only as the workstation of AStraySignal: saves once while the turn is held elsewhere
// and the test signals its threads.
TEST(StraySignalStationProcess, SavesWhileItsThreadsAreSignalled) {
    const QString path = qEnvironmentVariable(kStraySignalPath);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of AStraySignal";
    const QString sync = qEnvironmentVariable(kStraySignalSync);
    Database db;
    db.open(path);
    meet(sync, QStringLiteral("open"), QStringLiteral("signalling"));
    Transaction transaction(db);
    db.execute("INSERT INTO Termine (Number) VALUES (1)");
    transaction.commit();
    touch(sync + QStringLiteral("/saved"));
    EXPECT_EQ(threadsWaitingForALock(), 0);
}

// Sends SIGURG to each thread of the process in turn, once.
int signalEachThread(qint64 process) {
    int sent = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (::syscall(SYS_tgkill, pid_t(process), pid_t(task.toInt()), SIGURG) == 0)
            ++sent;
        // A pause between signals, so that each thread's calls run between them.
        QThread::usleep(50);
    }
    return sent;
}

// Three workstations in turn, so that the signals meet each moment of a wait: the call on its
// way to the share, the share's delay of it, and the wait in the queue.
TEST(AStraySignal, ToEachThreadOfAWorkstationWaitingForTheTurnLeavesNoWaitBehind) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    share.setDelay(1000);
    const QString path = share.path(QStringLiteral("vesk.mdb"));
    Database::create(path);
    {
        Database db;
        db.open(path);
        db.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG)");
    }
    const std::atomic<bool> notInterrupted{false};
    constexpr int kStations = 3;
    for (int round = 1; round <= kStations; ++round) {
        SCOPED_TRACE(round);
        // Held and never handed on: the workstation waits for it until it gives up, and then
        // saves with SQLite's lock alone.
        WriteTurn holder(path);
        ASSERT_TRUE(holder.take(0, notInterrupted));
        QTemporaryDir sync;
        TestProcess station(
            QStringLiteral("StraySignalStationProcess.SavesWhileItsThreadsAreSignalled"));
        station.setVariable(kStraySignalPath, path);
        station.setVariable(kStraySignalSync, sync.path());
        ASSERT_TRUE(station.start());
        waitFor(sync.filePath(QStringLiteral("open")));
        touch(sync.filePath(QStringLiteral("signalling")));
        int sent = 0;
        QElapsedTimer signalling;
        signalling.start();
        while (!QFile::exists(sync.filePath(QStringLiteral("saved"))) && station.running() &&
               signalling.elapsed() < 20000)
            sent += signalEachThread(station.process().processId());
        // A request the share kept in spite of the signals ends once the turn is free: only
        // then can the workstation end.
        holder.release();
        EXPECT_TRUE(QFile::exists(sync.filePath(QStringLiteral("saved"))));
        EXPECT_TRUE(station.passes(30000));
        EXPECT_GT(sent, 0);
    }
    Database db;
    db.open(path);
    EXPECT_EQ(db.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(),
              kStations);
}

}  // namespace
}  // namespace db::testing
