#include "core/shutdown_request.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "core/db_connection.h"
#include "core/new_database.h"
#include "core/preferences.h"
#include "core/program_end.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/workstation_name.h"
#include "platform/vb/clock.h"
#include "support/test_process.h"

namespace {

using core::ShutdownPoll;

// A workstation is this test program run again with these variables set: it logs in,
// loads the preferences and polls every kPollMilliseconds until the poll ends it. While
// the file named by kUnsavedVariable exists, its appointment window holds unsaved changes.
constexpr const char* kPathVariable = "VESK_TEST_SHUTDOWN_DATABASE";
constexpr const char* kStationVariable = "VESK_TEST_SHUTDOWN_STATION";
constexpr const char* kUnsavedVariable = "VESK_TEST_SHUTDOWN_UNSAVED";
// Seconds that the workstation's clock runs ahead of the system clock (behind when negative).
constexpr const char* kClockVariable = "VESK_TEST_SHUTDOWN_CLOCK";
constexpr int kPollMilliseconds = 2000;
constexpr int kEndedByPoll = 0;   // the exit status that its parent takes for passing
constexpr int kStillRunning = 3;  // gave up after kLifetimeMilliseconds

constexpr int kLifetimeMilliseconds = 15000;

TEST(ShutdownWorkstationProcess, PollsUntilEnded) {
    const QString path = qEnvironmentVariable(kPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of the tests below";
    const QString unsaved = qEnvironmentVariable(kUnsavedVariable);
    core::setUnsavedChangesCheck(
        [unsaved] { return !unsaved.isEmpty() && QFile::exists(unsaved); });
    core::setProcessEnd([] { std::_Exit(kEndedByPoll); });
    const int ahead = qEnvironmentVariableIntValue(kClockVariable);
    vb::setClock([ahead] { return QDateTime::currentDateTime().addSecs(ahead); });
    ASSERT_TRUE(core::gDB_Open(path, true));
    core::gStationName = qEnvironmentVariable(kStationVariable);
    core::gStationId = core::GetStationPreferences(core::gStationName);
    core::LoadPreferences();
    QElapsedTimer lifetime;
    lifetime.start();
    while (lifetime.elapsed() < kLifetimeMilliseconds) {
        if (core::PollShutdownRequest(core::HoldsUnsavedChanges) == ShutdownPoll::End)
            core::QuitProgram();
        QThread::msleep(kPollMilliseconds);
    }
    std::_Exit(kStillRunning);
}

TEST(ShutdownRequestTest, AWorkstationEndsOnlyForARequestAfterItsStartAndWithoutUnsavedEdits) {
    const qint32 atLogin = 4;
    struct Case {
        bool pending;
        qint32 number;
        bool unsaved;
        ShutdownPoll poll;
    } cases[] = {
        {false, 5, false, ShutdownPoll::KeepRunning}, {true, 5, false, ShutdownPoll::End},
        {true, 4, false, ShutdownPoll::KeepRunning},  {true, 0, false, ShutdownPoll::KeepRunning},
        {true, 5, true, ShutdownPoll::Defer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::DecideShutdown({c.pending, 0, {}, c.number}, atLogin, c.unsaved), c.poll)
            << c.pending << " " << c.number << " " << c.unsaved;
}

class ShutdownOfAll : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("vesk.mdb");
        core::CreateNewDatabase(path_, {});
        database_.open(path_);
        database_.execute(
            "UPDATE tbl_preferences2 SET prf_long_value = 2 WHERE prf_name = 'MailSeekInterval'");
        if (database_.recordsAffected() == 0)
            database_.execute(
                "INSERT INTO tbl_preferences2 (prf_name, prf_data_type, prf_long_value) VALUES "
                "('MailSeekInterval', 4, 2)");
    }
    // A workstation that ends when a poll ends it passes; one still running when the test
    // ends is killed.
    TestProcess* start(const QString& name, const QString& unsavedFile = QString(),
                       int clockAhead = 0) {
        auto station = std::make_unique<TestProcess>(
            QStringLiteral("ShutdownWorkstationProcess.PollsUntilEnded"));
        station->setVariable(kPathVariable, path_);
        station->setVariable(kStationVariable, name);
        station->setVariable(kUnsavedVariable, unsavedFile);
        station->setVariable(kClockVariable, QString::number(clockAhead));
        EXPECT_TRUE(station->start());
        stations_.push_back(std::move(station));
        return stations_.back().get();
    }

    void waitForLogins(int count) {
        QElapsedTimer waited;
        waited.start();
        while (loggedIn() < count && waited.elapsed() < 30000)
            QThread::msleep(20);
        ASSERT_EQ(loggedIn(), count);
    }

    bool isLoggedIn(const QString& name) {
        return !database_
                    .openRecordset(
                        "SELECT Kennummer FROM Stations WHERE MachineName = ? AND "
                        "LoginDate > 0",
                        db::RecordsetType::ForwardOnly, {name})
                    .eof();
    }

    int loggedIn() {
        return static_cast<int>(database_
                                    .openRecordset("SELECT Count(*) AS n FROM Stations WHERE "
                                                   "LoginDate > 0",
                                                   db::RecordsetType::ForwardOnly)
                                    .value("n")
                                    .toDouble());
    }

    QTemporaryDir dir_;
    QString path_;
    db::Database database_;
    std::vector<std::unique_ptr<TestProcess>> stations_;
};

TEST_F(ShutdownOfAll, EveryWorkstationEndsWithinTwoPollsExceptLaterStartsAndUnsavedEdits) {
    const QString unsaved = dir_.filePath("unsaved");
    QFile(unsaved).open(QIODevice::WriteOnly);
    std::vector<TestProcess*> ending = {start("A"), start("B"), start("C")};
    TestProcess* editing = start("D", unsaved);
    QElapsedTimer waited;
    waited.start();
    while (loggedIn() < 4 && waited.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_EQ(loggedIn(), 4);
    QThread::msleep(100);  // past the second of the last login

    core::WriteShutdownRequest(database_, "ADMIN / root", vb::Now());
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    QThread::msleep(1000);
    TestProcess* later = start("E");  // logs in after the request: it is not meant

    // Two polls, with room for a process that a busy machine schedules late.
    constexpr int kSlackMilliseconds = 3000;
    for (TestProcess* station : ending) {
        const qint64 left = 2 * kPollMilliseconds + kSlackMilliseconds - sinceRequest.elapsed();
        ASSERT_TRUE(station->passes(static_cast<int>(std::max<qint64>(left, 1))));
    }
    EXPECT_TRUE(editing->running());  // waits while its edits are unsaved
    EXPECT_TRUE(later->running());
    EXPECT_TRUE(core::ReadShutdownRequest(database_).pending);  // the later start kept it

    QFile::remove(unsaved);  // saved: the next poll ends it
    EXPECT_TRUE(editing->passes(kPollMilliseconds + kSlackMilliseconds));
    waited.restart();
    while (loggedIn() < 1 && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_EQ(loggedIn(), 1);  // only the later start is left, logged in
}

TEST_F(ShutdownOfAll, ClocksFiveMinutesApartNeitherHideNorClearARequest) {
    constexpr int kFiveMinutes = 300;
    constexpr int kTwoPollsMilliseconds = 2 * kPollMilliseconds + 3000;
    // A workstation whose clock runs ahead obeys a request asked by one whose clock is
    // behind it, and the other way round.
    for (const int ahead : {kFiveMinutes, -kFiveMinutes}) {
        SCOPED_TRACE(ahead);
        TestProcess* station = start(QStringLiteral("A%1").arg(ahead), {}, ahead);
        waitForLogins(1);
        core::WriteShutdownRequest(database_, "ADMIN / root", vb::Now());
        ASSERT_TRUE(station->passes(kTwoPollsMilliseconds));
        waitForLogins(0);
    }
    // A start after a request, on a clock ahead or behind the one that asked, keeps the
    // request for the workstations that were running and does not end itself.
    TestProcess* running = start(QStringLiteral("B"));
    waitForLogins(1);
    vb::setClock([] { return QDateTime::currentDateTime().addSecs(-kFiveMinutes); });
    core::WriteShutdownRequest(database_, "ADMIN / root", vb::Now());
    vb::resetClock();
    TestProcess* later = start(QStringLiteral("C"), {}, kFiveMinutes);
    QElapsedTimer waited;
    waited.start();
    while (!isLoggedIn(QStringLiteral("C")) && waited.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_TRUE(isLoggedIn(QStringLiteral("C")));
    EXPECT_TRUE(core::ReadShutdownRequest(database_).pending);
    ASSERT_TRUE(running->passes(kTwoPollsMilliseconds));
    EXPECT_TRUE(later->running());
}

}  // namespace
