#include "core/shutdown_request.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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

namespace {

using core::ShutdownPoll;

// A workstation is this test program run again with these variables set: it logs in,
// loads the preferences and polls every kPollMilliseconds until the poll ends it. While
// the file named by kUnsavedVariable exists, its appointment window holds unsaved changes.
constexpr const char* kPathVariable = "VESK_TEST_SHUTDOWN_DATABASE";
constexpr const char* kStationVariable = "VESK_TEST_SHUTDOWN_STATION";
constexpr const char* kUnsavedVariable = "VESK_TEST_SHUTDOWN_UNSAVED";
constexpr int kPollMilliseconds = 2000;
constexpr int kEndedByPoll = 0;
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
    ASSERT_TRUE(core::gDB_Open(path, true));
    core::gStationName = qEnvironmentVariable(kStationVariable);
    core::gStationId = core::GetStationPreferences(core::gStationName);
    core::LoadPreferences();
    QElapsedTimer lifetime;
    lifetime.start();
    while (lifetime.elapsed() < kLifetimeMilliseconds) {
        if (core::PollShutdownRequest() == ShutdownPoll::End)
            core::QuitProgram();
        QThread::msleep(kPollMilliseconds);
    }
    std::_Exit(kStillRunning);
}

TEST(ShutdownRequestTest, AWorkstationEndsOnlyForARequestOfItsOwnLoginAndWithoutUnsavedEdits) {
    const double second = 1.0 / 86400;
    const double login = 45000.5;
    struct Case {
        bool pending;
        double date;
        bool unsaved;
        ShutdownPoll poll;
    } cases[] = {
        {false, login + 10 * second, false, ShutdownPoll::KeepRunning},
        {true, login + 10 * second, false, ShutdownPoll::End},
        {true, login, false, ShutdownPoll::End},
        {true, login - second, false, ShutdownPoll::KeepRunning},
        {true, login + 10 * second, true, ShutdownPoll::Defer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::DecideShutdown({c.pending, c.date, {}}, login, c.unsaved), c.poll)
            << c.pending << " " << (c.date - login) / second << " " << c.unsaved;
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
    void TearDown() override {
        for (auto& station : stations_)
            if (station->state() != QProcess::NotRunning) {
                station->kill();
                station->waitForFinished();
            }
    }

    QProcess* start(const QString& name, const QString& unsavedFile = QString()) {
        auto station = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kPathVariable, path_);
        environment.insert(kStationVariable, name);
        environment.insert(kUnsavedVariable, unsavedFile);
        station->setProcessEnvironment(environment);
        station->setProcessChannelMode(QProcess::ForwardedChannels);
        station->start(QCoreApplication::applicationFilePath(),
                       {"--gtest_filter=ShutdownWorkstationProcess.PollsUntilEnded"});
        EXPECT_TRUE(station->waitForStarted());
        stations_.push_back(std::move(station));
        return stations_.back().get();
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
    std::vector<std::unique_ptr<QProcess>> stations_;
};

TEST_F(ShutdownOfAll, EveryWorkstationEndsWithinTwoPollsExceptLaterStartsAndUnsavedEdits) {
    const QString unsaved = dir_.filePath("unsaved");
    QFile(unsaved).open(QIODevice::WriteOnly);
    std::vector<QProcess*> ending = {start("A"), start("B"), start("C")};
    QProcess* editing = start("D", unsaved);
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
    QProcess* later = start("E");  // logs in after the request: it is not meant

    // Two polls, with room for a process that a busy machine schedules late.
    constexpr int kSlackMilliseconds = 3000;
    for (QProcess* station : ending) {
        const qint64 left = 2 * kPollMilliseconds + kSlackMilliseconds - sinceRequest.elapsed();
        ASSERT_TRUE(station->waitForFinished(static_cast<int>(std::max<qint64>(left, 1))));
        EXPECT_EQ(station->exitCode(), kEndedByPoll);
    }
    EXPECT_EQ(editing->state(), QProcess::Running);  // waits while its edits are unsaved
    EXPECT_EQ(later->state(), QProcess::Running);
    EXPECT_TRUE(core::ReadShutdownRequest(database_).pending);  // the later start kept it

    QFile::remove(unsaved);  // saved: the next poll ends it
    EXPECT_TRUE(editing->waitForFinished(kPollMilliseconds + kSlackMilliseconds));
    EXPECT_EQ(editing->exitCode(), kEndedByPoll);
    waited.restart();
    while (loggedIn() < 1 && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_EQ(loggedIn(), 1);  // only the later start is left, logged in
}

TEST_F(ShutdownOfAll, AStartWithdrawsOnlyARequestOlderThanTwoPolls) {
    const double second = 1.0 / 86400;
    const double now = vb::Now();
    core::WriteShutdownRequest(database_, "ADMIN / root", now - 3 * second);
    EXPECT_FALSE(core::ClearStaleShutdownRequest(database_, now, 2));
    EXPECT_TRUE(core::ReadShutdownRequest(database_).pending);
    EXPECT_TRUE(core::ClearStaleShutdownRequest(database_, now, 1));
    const core::ShutdownRequest request = core::ReadShutdownRequest(database_);
    EXPECT_FALSE(request.pending);
    EXPECT_EQ(request.askedBy, "ADMIN / root");  // who asked and when stay
}

}  // namespace
