/*
 * Runs a second copy of this test program as another workstation and drives it through files in a
 * temporary folder. The constructor passes four environment variables to the child process, and
 * loggedIn starts it on the test LogsInAndWorksUntilItsEnd. In the ordinary run that test skips
 * itself, because the sync variable is absent. The child registers and publishes its station id in
 * logged-in, then carries out numbered orders. The parent writes order-N and waits for done-N, and
 * the child polls for order-N in sequence until log-out appears. Every file is written under a
 * .part name and then renamed, so neither side reads one half written.
 */
#include "running_workstation.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "platform/db/file/login_lock.h"
#include "platform/vb/clock.h"
#include "support/file_barrier.h"
#include "support/open_descriptors.h"

namespace {

// Both sides use these same names: the parent sets them in the constructor and the child reads
// them in the test.
constexpr const char* kDatabase = "VESK_TEST_STATION_DATABASE";
constexpr const char* kName = "VESK_TEST_STATION_NAME";
constexpr const char* kSync = "VESK_TEST_STATION_SYNC";
constexpr const char* kClockAhead = "VESK_TEST_STATION_CLOCK_AHEAD";
// How long the workstation works at most before it gives up waiting for its end.
constexpr int kLongestRun = 600000;
// How long the file system may take to give a killed process's lock up.
constexpr int kLongestLockRelease = 30000;

QString loggedInFile(const QString& sync) {
    return sync + QStringLiteral("/logged-in");
}
QString logOutFile(const QString& sync) {
    return sync + QStringLiteral("/log-out");
}
// Orders and their answers share one number, e.g. the third order is order-3 and is answered by
// done-3.
QString orderFile(const QString& sync, int step) {
    return sync + QStringLiteral("/order-%1").arg(step);
}
QString doneFile(const QString& sync, int step) {
    return sync + QStringLiteral("/done-%1").arg(step);
}

}  // namespace

TEST(RunningWorkstationProcess, LogsInAndWorksUntilItsEnd) {
    const QString sync = qEnvironmentVariable(kSync);
    // Without the sync folder the test was run directly, not started by a RunningWorkstation, so
    // there is nothing to serve.
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as another workstation of the tests that start it";
    const QString path = qEnvironmentVariable(kDatabase);
    // An unset or non-numeric variable gives 0, which leaves the clock at the real time; 3600
    // would put it an hour ahead.
    const int ahead = qEnvironmentVariableIntValue(kClockAhead);
    vb::setClock([ahead] { return QDateTime::currentDateTime().addSecs(ahead); });
    core::setTextLanguage(QStringLiteral("EN"));
    core::InitGlobalTexts();
    core::gDBPath = path;
    ASSERT_TRUE(core::gDB_Open(path, true));
    core::gStationName = qEnvironmentVariable(kName);
    core::gStationId = core::GetStationPreferences(core::gStationName);
    // A failed registration ends the child here, before logged-in exists, so the parent's loggedIn
    // reports that it did not log in.
    ASSERT_GT(core::gStationId, 0);
    // Its slot, written whole before the file has its name.
    QFile slot(loggedInFile(sync) + QStringLiteral(".part"));
    ASSERT_TRUE(slot.open(QIODevice::WriteOnly));
    slot.write(QByteArray::number(core::gStationId));
    slot.close();
    // Only the rename gives the file its awaited name, so the parent never reads an id that is
    // only partly written.
    ASSERT_TRUE(slot.rename(loggedInFile(sync)));
    QElapsedTimer running;
    running.start();
    // The step advances only after an order is done, so orders run strictly in number order; the
    // loop ends on log-out or after kLongestRun ms.
    for (int step = 1; !QFile::exists(logOutFile(sync)) && running.elapsed() < kLongestRun;) {
        QFile order(orderFile(sync, step));
        // The next order is not there yet: sleep 1 ms and look again, keeping the same step.
        if (!order.open(QIODevice::ReadOnly)) {
            QThread::msleep(1);
            continue;
        }
        const QByteArray action = order.readAll();
        if (action == "lose")
            loseLocksOn(db::LoginLock::fileOf(path));
        else if (action == "keep")
            core::KeepLoginLock();
        // Any other text is still answered, so the parent never waits forever on an unknown order.
        touch(doneFile(sync, step++));
    }
    // Reached on log-out and on time-out alike; a killed child never gets here, which is what kill
    // relies on.
    core::StationLogout();
}

// Nothing starts yet: loggedIn starts the process, so a test can build several workstations first.
RunningWorkstation::RunningWorkstation(const QString& databasePath, const QString& name,
                                       int clockAhead)
    : database_(databasePath),
      name_(name),
      process_(std::make_unique<TestProcess>(
          QStringLiteral("RunningWorkstationProcess.LogsInAndWorksUntilItsEnd"))) {
    process_->setVariable(kDatabase, databasePath);
    process_->setVariable(kName, name);
    process_->setVariable(kSync, sync_.path());
    process_->setVariable(kClockAhead, QString::number(clockAhead));
}

RunningWorkstation::~RunningWorkstation() = default;

::testing::AssertionResult RunningWorkstation::loggedIn() {
    // A failed start is passed back unchanged.
    if (::testing::AssertionResult started = process_->start(); !started)
        return started;
    // If the file never appears, the open below fails and the failure names the workstation.
    waitFor(loggedInFile(sync_.path()));
    QFile slot(loggedInFile(sync_.path()));
    if (!slot.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure()
               << "the workstation " << name_.toStdString() << " did not log in";
    // The child wrote its station id as decimal text.
    slot_ = slot.readAll().toLongLong();
    return ::testing::AssertionSuccess();
}

void RunningWorkstation::order(const char* action) {
    // Orders count from 1, matching the child's first step.
    ++orders_;
    QFile file(orderFile(sync_.path(), orders_) + QStringLiteral(".part"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(action);
    file.close();
    ASSERT_TRUE(file.rename(orderFile(sync_.path(), orders_)));
    // Blocks until the child answers, so once order returns the lock has been lost or kept.
    waitFor(doneFile(sync_.path(), orders_));
}

::testing::AssertionResult RunningWorkstation::logOut() {
    // The child sees this at its next loop check, logs out and ends; the result comes from
    // process_->passes().
    touch(logOutFile(sync_.path()));
    return process_->passes();
}

::testing::AssertionResult RunningWorkstation::kill() {
    // A file system gives the locks of a process's files up once it has closed them, which a
    // share's client does after the process has gone: its lock is free when the file system
    // says so. Asked through one file opened before, which no other can be taken for.
    db::LoginSigns signs(database_, true);
    if (::testing::AssertionResult killed = process_->kill(); !killed)
        return killed;
    QElapsedTimer waited;
    waited.start();
    // Polls every millisecond while the killed workstation's row still reads as working, giving up
    // after kLongestLockRelease ms.
    while (signs.of(slot_, 0) == db::LoginSigns::Sign::Works) {
        if (waited.elapsed() > kLongestLockRelease)
            return ::testing::AssertionFailure()
                   << "the lock of the workstation " << name_.toStdString()
                   << " stayed held after its process was killed";
        QThread::msleep(1);
    }
    return ::testing::AssertionSuccess();
}
