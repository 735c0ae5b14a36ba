// A workstation on a network share keeps the pages it read across other workstations'
// commits and fetches pages ahead. Whatever the others do to the file between two of its
// reads (roll back pages written before their commit, commit more often than the records
// have room for, commit and not yet record, leave a journal that a third rolls back, rebuild
// the file with another page size, put an older copy of it back), it reads what the file
// holds: its copies are dropped or proven current, never a stale row.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "amounts_on_share.h"
#include "platform/db/connection.h"
#include "platform/db/file/page_prefetch.h"
#include "platform/db/sql/sql_functions.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

// The other workstation is this test program run again with these variables set.
constexpr const char* kPathVariable = "VESK_TEST_KEPT_DATABASE";
constexpr const char* kSyncVariable = "VESK_TEST_KEPT_SYNC";
constexpr const char* kScriptVariable = "VESK_TEST_KEPT_SCRIPT";
constexpr int kRows = 1500;
constexpr int kShareDelayMicroseconds = 300;

// The barrier folder of the process, for the hooks.
QString& syncFolder() {
    static QString folder;
    return folder;
}

QString barrier(const QString& name) {
    return syncFolder() + QLatin1Char('/') + name;
}

// In the other workstation: its first commit made in turn waits before its record is
// written, until this workstation has read.
void pauseBeforeTheFirstRecord(LayerMoment moment) {
    static bool paused = false;
    if (moment == LayerMoment::RecordWriteStarts && !paused) {
        paused = true;
        meet(syncFolder(), QStringLiteral("record-due"), QStringLiteral("record-go"));
    }
}

// Runs only as another workstation: the steps of its script, one a line.
//   wait NAME, touch NAME   the barrier files in the shared folder
//   plain SQL               on a connection of plain SQLite (an older program, a tool),
//                           kept open from step to step
//   program SQL             through the program, in a transaction of its own: in turn, with
//                           a record of the pages it wrote
//   pause-record            the first commit through the program waits before its record is
//                           written (record-due, record-go)
//   die                     ends the process at once, in the middle of what it was doing
TEST(KeptPagesWorkstationProcess, FollowsItsScript) {
    const QString path = qEnvironmentVariable(kPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of KeptPages";
    syncFolder() = qEnvironmentVariable(kSyncVariable);
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &plain, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    registerJetExtensions(plain);
    sqlite3_busy_timeout(plain, 10000);
    Database db;
    for (const QString& line :
         qEnvironmentVariable(kScriptVariable).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("wait")) {
            waitFor(barrier(rest));
        } else if (verb == QLatin1String("touch")) {
            touch(barrier(rest));
        } else if (verb == QLatin1String("plain")) {
            ASSERT_EQ(sqlite3_exec(plain, rest.toUtf8().constData(), nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << line.toStdString() << ": " << sqlite3_errmsg(plain);
        } else if (verb == QLatin1String("program")) {
            if (!db.isOpen())
                db.open(path);
            Transaction transaction(db);
            db.execute(rest);
            transaction.commit();
        } else if (verb == QLatin1String("pause-record")) {
            setLayerHook(pauseBeforeTheFirstRecord);
        } else if (verb == QLatin1String("die")) {
            std::_Exit(0);
        } else {
            FAIL() << "unknown step: " << line.toStdString();
        }
    }
    setLayerHook(nullptr);
    sqlite3_close(plain);
}

// In this workstation: a page fetched ahead is read only once the other workstation has
// written pages before its commit, or after a while (it can't while this workstation's lock
// is kept); then the other is told that the page was read.
void fetchAfterTheOthersWrite(LayerMoment moment) {
    if (moment == LayerMoment::FetchedReadStarts) {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(barrier(QStringLiteral("spilled"))) && waited.elapsed() < 150)
            QThread::msleep(1);
    } else if (moment == LayerMoment::FetchedReadDone) {
        touch(barrier(QStringLiteral("fetched")));
    }
}

class KeptPages : public AmountsOnShareTest<> {
  protected:
    KeptPages() : AmountsOnShareTest(kRows, kShareDelayMicroseconds) {}

    void SetUp() override {
        AmountsOnShareTest::SetUp();
        if (notSetUp())
            return;
        syncFolder() = sync_.path();
        // This workstation reads every page after another's commit: it keeps copies of them.
        runOther({"program UPDATE Amounts SET Amount = Amount"});
        ASSERT_EQ(total(), 0.0);
    }

    void TearDown() override { setLayerHook(nullptr); }

    // Another workstation that follows `script` (see FollowsItsScript).
    std::unique_ptr<TestProcess> startOther(const QStringList& script) {
        auto other = std::make_unique<TestProcess>(
            QStringLiteral("KeptPagesWorkstationProcess.FollowsItsScript"));
        other->setVariable(kPathVariable, path_);
        other->setVariable(kSyncVariable, sync_.path());
        other->setVariable(kScriptVariable, script.join(QLatin1Char('\n')));
        EXPECT_TRUE(other->start());
        return other;
    }

    static void finish(TestProcess& other) { EXPECT_TRUE(other.passes(60000)); }

    void runOther(const QStringList& script) { finish(*startOther(script)); }

    static void waitFor(const QString& name) { ::waitFor(barrier(name)); }
    static void touch(const QString& name) { ::touch(barrier(name)); }
};

// Pages fetched ahead are read under the lock they were fetched for. Were a fetch to go on
// after it, it could read pages that another workstation writes before its commit and then
// rolls back, which leaves the file's version as it was.
TEST_F(KeptPages, AFetchEndsUnderItsLockAndNeverServesPagesRolledBack) {
    // Three commits of a plain writer, each followed by a sum: the pages the sums read are due
    // to be fetched after the next commit.
    auto other =
        startOther({"wait sum-0", "plain UPDATE Amounts SET Amount = Amount + 1", "touch commit-1",
                    "wait sum-1", "plain UPDATE Amounts SET Amount = Amount + 1", "touch commit-2",
                    "wait sum-2", "plain UPDATE Amounts SET Amount = Amount + 1", "touch commit-3",
                    // Pages written before a commit that is then rolled back.
                    "wait read", "plain PRAGMA cache_size = 2", "plain BEGIN",
                    "plain UPDATE Amounts SET Amount = Amount + 1000 WHERE Kennummer <= 300",
                    "touch spilled", "wait fetched", "plain ROLLBACK", "touch rolled-back"});
    for (int commit = 0; commit < 3; ++commit) {
        EXPECT_EQ(total(), double(commit) * kRows);
        touch(QStringLiteral("sum-%1").arg(commit));
        waitFor(QStringLiteral("commit-%1").arg(commit + 1));
    }
    // A statement that reads the first page only: the fetch begins with its lock.
    setLayerHook(fetchAfterTheOthersWrite);
    connectionOf(db_).scalar(QStringLiteral("PRAGMA user_version"));
    touch("read");
    waitFor("rolled-back");
    EXPECT_EQ(total(), 3.0 * kRows);
    finish(*other);
    EXPECT_TRUE(QFile::exists(barrier(QStringLiteral("fetched")))) << "nothing was fetched";
}

// The records have a slot for each of the last 16 commits: after 16 the copies are followed,
// after more they are dropped.
TEST_F(KeptPages, AfterMoreCommitsThanTheRecordsHoldAreDropped) {
    int perRow = 0;
    for (const int commits : {16, 17}) {
        SCOPED_TRACE(commits);
        EXPECT_EQ(total(), double(perRow) * kRows);
        QStringList script;
        for (int i = 0; i < commits; ++i)
            script << QStringLiteral("program UPDATE Amounts SET Amount = Amount + 1");
        runOther(script);
        perRow += commits;
        EXPECT_EQ(total(), double(perRow) * kRows);
    }
}

// The other workstation's commit is in the file, its record not yet: a read between finds no
// record for the file's version.
TEST_F(KeptPages, AReadBetweenAnotherWorkstationsCommitAndItsRecordSeesTheCommit) {
    auto other = startOther({"pause-record", "program UPDATE Amounts SET Amount = Amount + 1",
                             "touch recorded", "wait read-again",
                             "program UPDATE Amounts SET Amount = Amount + 1"});
    waitFor("record-due");
    EXPECT_EQ(total(), 1.0 * kRows);
    touch("record-go");
    waitFor("recorded");
    EXPECT_EQ(total(), 1.0 * kRows);
    touch("read-again");
    finish(*other);
    EXPECT_EQ(total(), 2.0 * kRows);
}

// A workstation dies in the middle of a transaction that wrote pages before its commit; the
// journal it leaves is rolled back by the next one to read: another workstation, or this one.
TEST_F(KeptPages, AJournalLeftByADeadWorkstationRolledBackByAnyoneLeavesNothingOfIt) {
    int perRow = 0;
    for (const bool byAnother : {true, false}) {
        SCOPED_TRACE(byAnother ? "rolled back by another workstation" : "by this one");
        EXPECT_EQ(total(), double(perRow) * kRows);
        runOther({"plain PRAGMA cache_size = 2", "plain BEGIN",
                  "plain UPDATE Amounts SET Amount = Amount + 1000", "die"});
        ASSERT_TRUE(QFile::exists(share_.backingPath(QStringLiteral("vesk.mdb-journal"))));
        if (byAnother)
            runOther({"program UPDATE Amounts SET Amount = Amount + 1"});
        else
            EXPECT_EQ(total(), double(perRow) * kRows);
        EXPECT_FALSE(QFile::exists(share_.backingPath(QStringLiteral("vesk.mdb-journal"))));
        perRow += byAnother ? 1 : 0;
        EXPECT_EQ(total(), double(perRow) * kRows);
        runOther({"program UPDATE Amounts SET Amount = Amount + 1"});
        ++perRow;
        EXPECT_EQ(total(), double(perRow) * kRows);
    }
}

// Another workstation rebuilds the file: the rows move to other pages, and then the pages
// change their size.
TEST_F(KeptPages, AFileRebuiltByAnotherWorkstationIsReadAsItIsNow) {
    runOther({"program DELETE FROM Amounts WHERE Kennummer MOD 3 = 0"});
    EXPECT_EQ(total(), 0.0);
    runOther({"program UPDATE Amounts SET Amount = Kennummer"});
    const double sum = total();
    EXPECT_GT(sum, 0.0);
    for (const char* rebuild : {"plain VACUUM", "plain PRAGMA page_size = 4096"}) {
        SCOPED_TRACE(rebuild);
        if (QLatin1String(rebuild).startsWith(QLatin1String("plain PRAGMA")))
            runOther({rebuild, "plain VACUUM"});
        else
            runOther({rebuild});
        EXPECT_EQ(total(), sum);
        runOther({"program UPDATE Amounts SET Amount = Amount + 1 WHERE Kennummer <= 10"});
        EXPECT_EQ(total(), sum + 7);  // the rows 1 to 10 but 3, 6 and 9
        runOther({"program UPDATE Amounts SET Amount = Amount - 1 WHERE Kennummer <= 10"});
        EXPECT_EQ(total(), sum);
    }
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

// A copy of the file put back in place, and then as many commits as it went back: the file
// has the version this workstation read last, and another content.
TEST_F(KeptPages, AnOlderCopyPutBackInPlaceIsReadAsItIsNow) {
    QFile file(share_.backingPath(QStringLiteral("vesk.mdb")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray older = file.readAll();
    file.close();
    runOther({"program UPDATE Amounts SET Amount = Amount + 1"});
    EXPECT_EQ(total(), 1.0 * kRows);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(older), older.size());
    file.close();
    runOther({"program UPDATE Amounts SET Amount = Amount + 2"});
    EXPECT_EQ(total(), 2.0 * kRows);
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

}  // namespace
}  // namespace db::testing
