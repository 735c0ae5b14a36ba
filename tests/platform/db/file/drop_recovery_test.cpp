// A network share that drops for a moment while several workstations save: once it answers
// again, every workstation saves again within moments, also the one whose commit met the
// drop and one that keeps a second connection open; and a workstation that met the drop in
// its commit, or in a read (of the file, or of a journal it rolls back), and then stays idle
// keeps nobody out of the file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <time.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "lock_waits.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/table_defs.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

// The workstations of these tests are this test program run again with these variables set.
constexpr const char* kDropStationPath = "VESK_TEST_DROP_DATABASE";
constexpr const char* kDropStationSync = "VESK_TEST_DROP_SYNC";
constexpr const char* kDropStationNumber = "VESK_TEST_DROP_STATION";
constexpr int kDropShareDelayMicroseconds = 500;
// How soon after the share is back every workstation saves again; how soon another
// workstation reads and saves beside an idle one that met the drop.
constexpr qint64 kSavesAgainMicroseconds = 2'000'000;
constexpr qint64 kBesideIdleMicroseconds = 1'000'000;
// How long the test waits for what a workstation reports.
constexpr int kReportWaitMilliseconds = 30000;

// Microseconds of the system's monotonic clock, which all the processes share.
qint64 monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

void saveRow(Database& db, int station, int number) {
    Transaction transaction(db);
    db.execute("INSERT INTO Termine (Station, Number) VALUES (?, ?)", {station, number});
    transaction.commit();
}

QString stationSync(const char* name) {
    return qEnvironmentVariable(kDropStationSync) + QLatin1Char('/') + QLatin1String(name);
}

// Prints a report line of two numbers for the test that started the workstation.
void report(qint64 first, int second) {
    std::printf("%lld %d\n", static_cast<long long>(first), second);
    std::fflush(stdout);
}

// Runs only as a workstation: begins a save, so that it holds the turn to write, says so,
// and commits once told.
TEST(DropStationProcess, HoldsItsTurnUntilToldToCommit) {
    const QString path = qEnvironmentVariable(kDropStationPath);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of DropWhileSaving";
    Database db;
    db.open(path);
    Transaction transaction(db);
    db.execute("INSERT INTO Termine (Station, Number) VALUES (-1, 0)");
    touch(stationSync("holding"));
    waitFor(stationSync("commit"));
    transaction.commit();
}

// Runs only as a workstation that knows nothing of the turn to write (an older version of
// the program): takes SQLite's lock of a writer through a plain connection, says so, and
// gives it up (rolls back) once told.
TEST(DropStationProcess, HoldsTheWriteLockWithoutTheTurnUntilTold) {
    const QString path = qEnvironmentVariable(kDropStationPath);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of DropWhileSaving";
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    touch(stationSync("holding"));
    waitFor(stationSync("release"));
    EXPECT_EQ(sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
}

// Runs only as a workstation: saves back to back until told to stop, and reports each save:
// when it ended and the error it raised (0 when saved).
TEST(DropStationProcess, SavesUntilStopped) {
    const QString path = qEnvironmentVariable(kDropStationPath);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of DropWhileSaving";
    const int station = qEnvironmentVariableIntValue(kDropStationNumber);
    Database db;
    db.open(path);
    for (int number = 1; !QFile::exists(stationSync("stop")); ++number) {
        const int error = errorNumber([&] { saveRow(db, station, number); });
        report(monotonicMicroseconds(), error);
    }
}

// Runs only as a workstation: opens the file, says so, and once told reads and saves once;
// reports how long that took and the error it raised.
TEST(DropStationProcess, ReadsAndSavesWhenTold) {
    const QString path = qEnvironmentVariable(kDropStationPath);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of DropWhileSaving";
    Database db;
    db.open(path);
    touch(stationSync("open"));
    waitFor(stationSync("go"));
    const qint64 start = monotonicMicroseconds();
    const int error = errorNumber([&] {
        db.openRecordset("SELECT Count(*) AS n FROM Termine", RecordsetType::Snapshot);
        saveRow(db, qEnvironmentVariableIntValue(kDropStationNumber), 1);
    });
    report(monotonicMicroseconds() - start, error);
}

// Runs only as a workstation: opens the file, says so, and each time it is told (go, then
// again) counts the rows; reports the count (-1 where none was read) and the error raised.
TEST(DropStationProcess, CountsTwiceWhenTold) {
    const QString path = qEnvironmentVariable(kDropStationPath);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of DropWhileSaving";
    Database db;
    db.open(path);
    touch(stationSync("open"));
    for (const char* when : {"go", "again"}) {
        waitFor(stationSync(when));
        qint64 rows = -1;
        const int error = errorNumber([&] {
            rows = qint64(
                db.openRecordset("SELECT Count(*) AS n FROM Termine", RecordsetType::Snapshot)
                    .value("n")
                    .toDouble());
        });
        report(rows, error);
    }
}

// Another workstation's process and the lines it reported.
struct Station {
    std::unique_ptr<TestProcess> process;
    QByteArray unread;
    std::vector<std::pair<qint64, int>> reports;

    void readReports() {
        unread += process->process().readAllStandardOutput();
        const qsizetype end = unread.lastIndexOf('\n');
        if (end < 0)
            return;
        for (const QByteArray& line : unread.left(end).split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split(' ');
            bool first = false;
            bool second = false;
            const qint64 a = fields.value(0).toLongLong(&first);
            const int b = fields.value(1).toInt(&second);
            if (fields.size() == 2 && first && second)
                reports.emplace_back(a, b);
        }
        unread = unread.mid(end + 1);
    }

    // Waits until the workstation has reported `count` lines in all; false when it did not
    // within the test's wait.
    bool waitForReports(size_t count) {
        QElapsedTimer waited;
        waited.start();
        for (readReports(); reports.size() < count; readReports()) {
            if (!process->running() || waited.elapsed() >= kReportWaitMilliseconds)
                return false;
            process->process().waitForReadyRead(100);
        }
        return true;
    }

    // The end of the first save reported that ended after `since`; none when none did within
    // the test's wait.
    std::optional<qint64> firstSaveAfter(qint64 since) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            readReports();
            for (const auto& [end, error] : reports)
                if (end > since && error == 0)
                    return end;
            if (!process->running() || waited.elapsed() >= kReportWaitMilliseconds)
                return std::nullopt;
            process->process().waitForReadyRead(100);
        }
    }
};

class DropWhileSaving : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(share_.mounted());
        ASSERT_TRUE(sync_.isValid());
        path_ = share_.path(QStringLiteral("vesk.mdb"));
        Database::create(path_);
        db_.open(path_);
        db_.execute("CREATE TABLE Termine (Kennummer COUNTER, Station LONG, Number LONG)");
        share_.setDelay(kDropShareDelayMicroseconds);
    }

    void TearDown() override {
        if (!share_.mounted())
            return;
        share_.fail(SimulatedShare::Fail::Off);
        touch(sync_.filePath(QStringLiteral("stop")));
        for (Station& station : stations_)
            EXPECT_TRUE(station.process->passes(kReportWaitMilliseconds));
        QStringList integrity;
        EXPECT_EQ(errorNumber([&] {
                      Database check;
                      check.open(path_);
                      integrity = check.integrityCheck();
                  }),
                  0);
        EXPECT_EQ(integrity, QStringList{"ok"});
    }

    // Starts a workstation running `test`, numbered `number`, that meets this process in
    // `sync`.
    Station& start(const char* test, int number, const QString& sync) {
        Station& station = stations_.emplace_back();
        station.process = std::make_unique<TestProcess>(QStringLiteral("DropStationProcess.") +
                                                        QLatin1String(test));
        station.process->setVariable(kDropStationPath, path_);
        station.process->setVariable(kDropStationSync, sync);
        station.process->setVariable(kDropStationNumber, QString::number(number));
        station.process->setChannelMode(QProcess::ForwardedErrorChannel);
        EXPECT_TRUE(station.process->start());
        return station;
    }

    // Workstations that save back to back, each once it has saved.
    void startSaving(int count) {
        const size_t first = stations_.size();
        for (int number = 1; number <= count; ++number)
            start("SavesUntilStopped", number, sync_.path());
        for (size_t i = first; i < stations_.size(); ++i)
            ASSERT_TRUE(stations_[i].firstSaveAfter(0)) << "a workstation never saved";
    }

    // This workstation saves, and the share drops at its commit point, right after the
    // journal is deleted; the share stays down until the test brings it back.
    void saveAndDropAtTheCommit(SimulatedShare::Drop when = SimulatedShare::Drop::AfterUnlink) {
        errorNumber([&] {
            Transaction transaction(db_);
            db_.execute("INSERT INTO Termine (Station, Number) VALUES (0, 1)");
            share_.dropAtNextUnlink(when);
            transaction.commit();
        });
    }

    // The share answers again: the moment it does.
    qint64 shareBack() {
        share_.fail(SimulatedShare::Fail::Off);
        return monotonicMicroseconds();
    }

    // Saves on `db` and expects it to be saved within kSavesAgainMicroseconds of `back`.
    void expectSavedSoonAfter(Database& db, qint64 back, const char* which) {
        SCOPED_TRACE(which);
        EXPECT_EQ(errorNumber([&] { saveRow(db, 0, 2); }), 0);
        EXPECT_LT(monotonicMicroseconds() - back, kSavesAgainMicroseconds);
    }

    // Another workstation has the file open while `meetDrop` has this one meet the drop and
    // brings the share back; then the other reads and saves at once while this one does
    // nothing.
    void expectAnotherReadsAndSavesAtOnce(int number, const std::function<void()>& meetDrop) {
        const QString sync = sync_.filePath(QString::number(number));
        ASSERT_TRUE(QDir().mkdir(sync));
        Station& other = start("ReadsAndSavesWhenTold", number, sync);
        waitFor(sync + QStringLiteral("/open"));
        meetDrop();
        touch(sync + QStringLiteral("/go"));
        ASSERT_TRUE(other.process->passes(kReportWaitMilliseconds));
        other.readReports();
        ASSERT_EQ(other.reports.size(), 1u);
        EXPECT_EQ(other.reports.front().second, 0);
        EXPECT_LT(other.reports.front().first, kBesideIdleMicroseconds);
    }

    SimulatedShare share_;
    QTemporaryDir sync_;
    QString path_;
    Database db_;
    std::vector<Station> stations_;
};

// The workstation whose commit meets the drop has waited in the turn's queue before (as a
// workstation among others nearly always has): another one holds the turn and commits only
// once this one waits for it.
TEST_F(DropWhileSaving, EveryWorkstationSavesAgainSoonAfterTheShareIsBack) {
    start("HoldsItsTurnUntilToldToCommit", -1, sync_.path());
    waitFor(sync_.filePath(QStringLiteral("holding")));
    auto handOn = std::async(std::launch::async, [&] {
        while (threadsWaitingForALock() == 0)
            QThread::msleep(1);
        touch(sync_.filePath(QStringLiteral("commit")));
    });
    saveRow(db_, 0, 0);
    handOn.get();
    startSaving(3);

    saveAndDropAtTheCommit();
    // Saves in the drop fail as the share can't be reached.
    EXPECT_EQ(errorNumber([&] { saveRow(db_, 0, 2); }), kErrUnreachable);
    const qint64 back = shareBack();

    expectSavedSoonAfter(db_, back, "the workstation that met the drop");
    for (size_t i = 1; i < stations_.size(); ++i) {
        SCOPED_TRACE(i);
        const std::optional<qint64> saved = stations_[i].firstSaveAfter(back);
        ASSERT_TRUE(saved) << "no save after the share came back";
        EXPECT_LT(*saved - back, kSavesAgainMicroseconds);
    }
}

// A second connection of the same workstation (a second window, the SQL console) has the file
// open when the first one's commit meets the drop.
TEST_F(DropWhileSaving, AWorkstationWithASecondConnectionOpenSavesAgainOnBoth) {
    Database second;
    second.open(path_);
    startSaving(1);

    saveAndDropAtTheCommit();
    EXPECT_EQ(errorNumber([&] { saveRow(db_, 0, 2); }), kErrUnreachable);
    const qint64 back = shareBack();

    // This workstation does nothing meanwhile: the other saves all the same.
    const std::optional<qint64> saved = stations_.front().firstSaveAfter(back);
    ASSERT_TRUE(saved) << "no save after the share came back";
    EXPECT_LT(*saved - back, kSavesAgainMicroseconds);
    expectSavedSoonAfter(second, back, "the second connection");
    expectSavedSoonAfter(db_, back, "the connection that met the drop");
}

// The drop at the commit point and instead of it: once the share is back, another
// workstation reads and saves at once while this one does nothing.
TEST_F(DropWhileSaving, AWorkstationIdleAfterMeetingTheDropKeepsNobodyOut) {
    using Drop = SimulatedShare::Drop;
    int number = 1;
    for (const Drop when : {Drop::AfterUnlink, Drop::InsteadOfUnlink}) {
        SCOPED_TRACE(when == Drop::AfterUnlink ? "after the deletion" : "instead of it");
        const QString sync = sync_.filePath(QString::number(number));
        ASSERT_TRUE(QDir().mkdir(sync));
        Station& other = start("ReadsAndSavesWhenTold", number++, sync);
        waitFor(sync + QStringLiteral("/open"));

        saveAndDropAtTheCommit(when);
        shareBack();
        touch(sync + QStringLiteral("/go"));
        ASSERT_TRUE(other.process->passes(kReportWaitMilliseconds));
        other.readReports();
        ASSERT_EQ(other.reports.size(), 1u);
        EXPECT_EQ(other.reports.front().second, 0);
        EXPECT_LT(other.reports.front().first, kBesideIdleMicroseconds);
        // This workstation saves again.
        EXPECT_EQ(errorNumber([&] { saveRow(db_, 0, 3); }), 0);
    }
}

// A table appended (as the program's schema update at its start appends tables and indexes)
// whose commit fails at the deletion of the journal, with the share down or up: once the
// share is back, another workstation reads and saves at once while this one does nothing,
// this one saves again, and the table is not there.
struct AppendAtADrop {
    const char* what;
    std::function<void(SimulatedShare&)> drop;
    int error;
};

TEST_F(DropWhileSaving, ATableAppendedWhoseCommitFailsAtTheJournalsDeletionKeepsNobodyOut) {
    using Drop = SimulatedShare::Drop;
    const AppendAtADrop cases[] = {
        {"the share drops instead of the deletion",
         [](SimulatedShare& share) { share.dropAtNextUnlink(Drop::InsteadOfUnlink); },
         kErrSaveOutcomeUnknown},
        {"the deletion fails, the share stays up",
         [](SimulatedShare& share) {
             share.failNextUnlink(SimulatedShare::Deletion::NotDone,
                                  SimulatedShare::Then::ShareStaysUp);
         },
         kErrUnreachable},
    };
    int number = 1;
    for (const AppendAtADrop& test : cases) {
        SCOPED_TRACE(test.what);
        const QString name = QStringLiteral("Appended%1").arg(number);
        expectAnotherReadsAndSavesAtOnce(number++, [&] {
            TableDef table = db_.createTableDef(name);
            table.fields().append(table.createField("Number", dbLong));
            test.drop(share_);
            EXPECT_EQ(errorNumber([&] { db_.tableDefs().append(table); }), test.error);
            shareBack();
        });
        EXPECT_EQ(errorNumber([&] { saveRow(db_, 0, number); }), 0);
        EXPECT_FALSE(db_.tableDefs().contains(name));
    }
}

// The last unlock of a statement's or a commit's end is lost on the share (SQLite gives up its
// read lock and does not look at the answer): the statement ends as it would, and its handle
// is replaced at once, so that the lock the share kept keeps nobody out while this
// workstation stays idle.
struct LostUnlock {
    const char* what;
    std::function<void(Database&, SimulatedShare&)> run;
};

TEST_F(DropWhileSaving, AWorkstationWhoseLastUnlockIsLostKeepsNobodyOut) {
    // SQLite gives its last lock on the file up by unlocking all of it.
    auto loseTheUnlock = [](SimulatedShare& share) { share.failNextUnlockOf(0, 0); };
    const LostUnlock cases[] = {
        {"a transaction's commit",
         [&](Database& db, SimulatedShare& share) {
             Transaction transaction(db);
             db.execute("INSERT INTO Termine (Station, Number) VALUES (0, 1)");
             loseTheUnlock(share);
             transaction.commit();
         }},
        {"a statement that writes on its own",
         [&](Database& db, SimulatedShare& share) {
             loseTheUnlock(share);
             EXPECT_EQ(db.execute("INSERT INTO Termine (Station, Number) VALUES (0, 1)"), 1);
         }},
        {"a statement that reads on its own",
         [&](Database& db, SimulatedShare& share) {
             loseTheUnlock(share);
             db.openRecordset("SELECT Count(*) AS n FROM Termine", RecordsetType::Snapshot);
         }},
    };
    int number = 1;
    for (const LostUnlock& test : cases) {
        SCOPED_TRACE(test.what);
        expectAnotherReadsAndSavesAtOnce(
            number++, [&] { EXPECT_EQ(errorNumber([&] { test.run(db_, share_); }), 0); });
        EXPECT_EQ(errorNumber([&] { saveRow(db_, 0, number); }), 0);
    }
    // Each save is in the file once, the other workstations' too.
    EXPECT_EQ(db_.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 8.0);
}

// A save waits for the lock of a writer that has no turn to write, and SQLite gives its read
// lock up between its attempts: the share loses one of those releases. The save still runs
// in one transaction on the handle that began it (both rows or none), and is reported saved.
TEST_F(DropWhileSaving, AnUnlockLostWhileASaveWaitsForTheLockLeavesTheSaveWhole) {
    start("HoldsTheWriteLockWithoutTheTurnUntilTold", -1, sync_.path());
    waitFor(sync_.filePath(QStringLiteral("holding")));
    share_.failNextUnlockOf(0, 0);
    // The other writer gives its lock up once this workstation's attempt has lost its unlock.
    auto handOn = std::async(std::launch::async, [&] {
        while (share_.unlockFailureDue())
            QThread::msleep(1);
        touch(sync_.filePath(QStringLiteral("release")));
    });
    EXPECT_EQ(errorNumber([&] {
                  Transaction transaction(db_);
                  db_.execute("INSERT INTO Termine (Station, Number) VALUES (0, 1)");
                  db_.execute("INSERT INTO Termine (Station, Number) VALUES (0, 2)");
                  transaction.commit();
              }),
              0);
    handOn.get();
    EXPECT_EQ(db_.openRecordset("SELECT Count(*) AS n FROM Termine WHERE Station = 0")
                  .value("n")
                  .toDouble(),
              2.0);
    EXPECT_EQ(errorNumber([&] { saveRow(db_, 0, 3); }), 0);
}

// The share drops as a workstation reads: the read is told as the file out of reach, not as
// a damaged one, its handle is replaced at once, and another workstation reads and saves
// while this one is idle.
TEST_F(DropWhileSaving, AReadThatMeetsTheDropIsToldAsOutOfReachAndKeepsNobodyOut) {
    const QString sync = sync_.filePath(QStringLiteral("read"));
    ASSERT_TRUE(QDir().mkdir(sync));
    Station& other = start("ReadsAndSavesWhenTold", 1, sync);
    waitFor(sync + QStringLiteral("/open"));
    auto count = [&] {
        db_.openRecordset("SELECT Count(*) AS n FROM Termine", RecordsetType::Snapshot);
    };

    share_.dropAtNextRead(QStringLiteral("vesk.mdb"));
    EXPECT_EQ(errorNumber(count), kErrUnreachable);
    shareBack();
    touch(sync + QStringLiteral("/go"));
    ASSERT_TRUE(other.process->passes(kReportWaitMilliseconds));
    other.readReports();
    ASSERT_EQ(other.reports.size(), 1u);
    EXPECT_EQ(other.reports.front().second, 0);
    EXPECT_LT(other.reports.front().first, kBesideIdleMicroseconds);
    EXPECT_EQ(errorNumber(count), 0);
}

// The share drops as another workstation reads the journal that a commit which met the drop
// left behind, to roll it back: the read is told as the file out of reach, not as a damaged
// one, and its handle is replaced at once, so that once the share is back this workstation
// rolls the journal back, reads and saves while the other stays idle; the other then reads
// the file without the commit that met the drop.
TEST_F(DropWhileSaving, ARollbackWhoseReadOfTheJournalMeetsTheDropIsToldAsOutOfReach) {
    const QString sync = sync_.filePath(QStringLiteral("rollback"));
    ASSERT_TRUE(QDir().mkdir(sync));
    Station& other = start("CountsTwiceWhenTold", 1, sync);
    waitFor(sync + QStringLiteral("/open"));

    saveAndDropAtTheCommit(SimulatedShare::Drop::InsteadOfUnlink);
    ASSERT_TRUE(QFile::exists(share_.backingPath(QStringLiteral("vesk.mdb-journal"))));
    share_.dropAtNextRead(QStringLiteral("vesk.mdb-journal"));
    shareBack();
    touch(sync + QStringLiteral("/go"));
    ASSERT_TRUE(other.waitForReports(1));
    EXPECT_EQ(other.reports.front(), std::make_pair(qint64(-1), int(kErrUnreachable)));

    const qint64 back = shareBack();
    EXPECT_EQ(errorNumber([&] {
                  db_.openRecordset("SELECT Count(*) AS n FROM Termine", RecordsetType::Snapshot);
                  saveRow(db_, 0, 2);
              }),
              0);
    EXPECT_LT(monotonicMicroseconds() - back, kBesideIdleMicroseconds);
    EXPECT_FALSE(QFile::exists(share_.backingPath(QStringLiteral("vesk.mdb-journal"))));
    touch(sync + QStringLiteral("/again"));
    ASSERT_TRUE(other.waitForReports(2));
    EXPECT_EQ(other.reports.back(), std::make_pair(qint64(1), 0));
}

// An insert in a transaction of its own saved just before the drop: its handle is replaced at
// once, and the id of the row it inserted is still told, as the booking code asks for it.
TEST_F(DropWhileSaving, AnInsertSavedBeforeTheDropStillTellsTheIdOfItsRow) {
    share_.dropAtNextUnlink(SimulatedShare::Drop::AfterUnlink);
    db_.execute("INSERT INTO Termine (Station, Number) VALUES (0, 7)");
    const qint64 id = connectionOf(db_).lastInsertRowid();
    shareBack();
    Database other;
    other.open(path_);
    EXPECT_EQ(other.openRecordset("SELECT Kennummer FROM Termine WHERE Number = 7")
                  .value("Kennummer")
                  .toDouble(),
              double(id));
}

}  // namespace
}  // namespace db::testing
