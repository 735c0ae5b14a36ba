// The work files in which a backup, a compaction or a repair writes its copies, beside other
// workstations that do the same in the same folders of a share: a live work file is never
// removed by another's sweep, a claim that met a failed lock call fails its copy, a rename
// whose answer was lost is told as it ended, and no file of the user's goes.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/maintenance.h"
#include "platform/db/work_file.h"
#include "support/simulated_share.h"
#include "support/test_process.h"
#include "temp_database.h"

namespace db::testing {
namespace {

// "database|backup|outcome": the other workstation backs the database up and expects the
// outcome ("done" or "unreachable").
constexpr const char* kSharedBackupVariable = "VESK_TEST_SHARED_BACKUP";

int rowsOf(const QString& path) {
    Database database;
    database.open(path);
    return static_cast<int>(
        database.openRecordset("SELECT Count(*) AS n FROM Termine", RecordsetType::ForwardOnly)
            .value("n")
            .toDouble());
}

// The work files and what SQLite and the layer keep beside them, in folder.
QStringList workFilesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.vesk-part*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

TEST(SharedBackupProcess, BacksUp) {
    const QStringList task = qEnvironmentVariable(kSharedBackupVariable).split('|');
    if (task.size() != 3)
        GTEST_SKIP() << "runs as the other workstation of WorkFilesOfCopiesOnAShare";
    const int error = errorNumber([&] { backupDatabase(task[0], task[1]); });
    if (task[2] == QLatin1String("done")) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(rowsOf(task[1]), 120);
    } else {
        EXPECT_EQ(error, kErrUnreachable);
        EXPECT_FALSE(QFile::exists(task[1]));
    }
    // Nothing of its work files stays.
    EXPECT_EQ(QDir(QFileInfo(task[1]).absolutePath())
                  .entryList({QFileInfo(task[1]).fileName() + ".*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

// A database of 120 appointments in a folder of a simulated share, and a folder for backups.
class WorkFilesOfCopiesOnAShare : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(share_.mounted());
        ASSERT_TRUE(QDir().mkpath(share_.path("data")));
        ASSERT_TRUE(QDir().mkpath(share_.path("backups")));
        path_ = share_.path("data/vesk.mdb");
        Database::create(path_);
        Database db;
        db.open(path_);
        db.execute("CREATE TABLE Termine (Kennummer COUNTER, Info MEMO)");
        Transaction transaction(db);
        for (int i = 0; i < 120; ++i)
            db.execute("INSERT INTO Termine (Info) VALUES (?)",
                       {QString(2000, QChar('k' + i % 9))});
        transaction.commit();
    }

    // A call held for a test goes on before the processes are ended that may wait for it.
    void TearDown() override { share_.clearCallRules(); }

    // Another workstation backing the database up into backups/`name`.
    TestProcess& otherBackup(const QString& name, const char* outcome) {
        others_.push_back(std::make_unique<TestProcess>("SharedBackupProcess.BacksUp"));
        TestProcess& other = *others_.back();
        other.setVariable(kSharedBackupVariable,
                          path_ + '|' + share_.path("backups/" + name) + '|' + outcome);
        EXPECT_TRUE(other.start());
        return other;
    }

    SimulatedShare share_;
    QString path_;
    std::vector<std::unique_ptr<TestProcess>> others_;
};

TEST_F(WorkFilesOfCopiesOnAShare, AClaimThatMeetsAFailedLockFailsItsCopyAndNoSweepTakesALiveOne) {
    // Files of the user's whose names hold the work files' ending.
    const QStringList usersFiles = {share_.path("data/notes.vesk-part-old"),
                                    share_.path("backups/notes.vesk-part-old")};
    for (const QString& name : usersFiles) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }

    // One lock call fails as the other workstation claims its work file: it is told that the
    // share can't be reached, and its work file goes at once; it never writes into it
    // unclaimed, where any sweep would take it for left.
    share_.failCall(SimulatedShare::Call::Lock, "*.vesk-part", 1);
    const int unclaimed = share_.holdCall(SimulatedShare::Call::Write, "*/backups/failing.mdb.", 1);
    TestProcess& failing = otherBackup("failing.mdb", "unreachable");
    while (failing.running() && !share_.callHeld(unclaimed))
        QThread::msleep(1);
    EXPECT_FALSE(share_.callHeld(unclaimed)) << "the copy went on without its claim";
    share_.clearCallRules();
    EXPECT_TRUE(failing.passes());

    // Another workstation's backup waits at its first write into its claimed work file while
    // this one backs up into the same folder: its work file stays, and its backup ends whole.
    const int live = share_.holdCall(SimulatedShare::Call::Write, "*/backups/live.mdb.", 1);
    TestProcess& living = otherBackup("live.mdb", "done");
    while (living.running() && !share_.callHeld(live))
        QThread::msleep(1);
    ASSERT_TRUE(share_.callHeld(live));
    const QStringList halfWay = workFilesIn(share_.path("backups"));
    EXPECT_FALSE(halfWay.filter("live.mdb.").isEmpty());
    EXPECT_EQ(errorNumber([&] { backupDatabase(path_, share_.path("backups/mine.mdb")); }), 0);
    EXPECT_EQ(workFilesIn(share_.path("backups")), halfWay);
    share_.releaseCall(live);
    EXPECT_TRUE(living.passes());
    EXPECT_EQ(rowsOf(share_.path("backups/mine.mdb")), 120);

    // Every sweep beside the database and beside its copies leaves the user's files.
    {
        Database exclusive;
        exclusive.open(path_, OpenMode::Exclusive);
        compactDatabase(exclusive, share_.path("backups/kept.mdb"));
        repairDatabase(exclusive);
    }
    for (const QString& name : usersFiles) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), "the user's own");
    }
    EXPECT_EQ(workFilesIn(share_.path("data")), QStringList{"notes.vesk-part-old"});
    EXPECT_EQ(workFilesIn(share_.path("backups")), QStringList{"notes.vesk-part-old"});
}

TEST_F(WorkFilesOfCopiesOnAShare, ABackupWhoseRenameAnswerWasLostIsDoneWhereItWasDone) {
    const QString target = share_.path("backups/backup.mdb");
    using Outcome = SimulatedShare::Outcome;
    for (const Outcome outcome : {Outcome::CarriedOutAnswerLost, Outcome::NotCarriedOut}) {
        const bool done = outcome == Outcome::CarriedOutAnswerLost;
        SCOPED_TRACE(done ? "done" : "not done");
        {
            QFile older(target);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("an older backup");
        }
        share_.failCall(SimulatedShare::Call::Rename, "backups/backup.mdb", 1, 1,
                        SimulatedShare::Then::ShareStaysUp, outcome);
        EXPECT_EQ(errorNumber([&] { backupDatabase(path_, target); }), done ? 0 : kErrUnreachable);
        share_.clearCallRules();
        if (done) {
            EXPECT_EQ(rowsOf(target), 120);
        } else {
            QFile older(target);
            ASSERT_TRUE(older.open(QIODevice::ReadOnly));
            EXPECT_EQ(older.readAll(), "an older backup");
        }
        EXPECT_EQ(workFilesIn(share_.path("backups")), QStringList());
    }
}

// Whether another open file description could take the claim of path now.
bool claimableElsewhere(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    const bool claimable = fd >= 0 && claim::take(fd) == claim::Claim::Held;
    if (fd >= 0)
        ::close(fd);
    return claimable;
}

TEST_F(WorkFilesOfCopiesOnAShare, AWorkFileIsWrittenSyncedAndCheckedWhileItStaysClaimed) {
    const QString target = share_.path("backups/kept.bin");
    const QByteArray bytes(300 * 1024, 'k');
    {
        PartFile work(target);
        work.write(bytes.constData(), bytes.size());
        work.finishWriting();
        EXPECT_FALSE(claimableElsewhere(work.name()));
        work.renameOver(target);
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);

    // What the share tells at the close (a client that caches writes) fails it; the work file
    // goes with its object.
    struct Failure {
        const char* what;
        SimulatedShare::Call call;
    };
    for (const Failure& failure : {Failure{"sync", SimulatedShare::Call::Sync},
                                   Failure{"close", SimulatedShare::Call::Flush}}) {
        SCOPED_TRACE(failure.what);
        share_.failCall(failure.call, "*/backups/other.bin.", 1);
        EXPECT_EQ(errorNumber([&] {
                      PartFile work(share_.path("backups/other.bin"));
                      work.write(bytes.constData(), bytes.size());
                      work.finishWriting();
                  }),
                  kErrUnreachable);
        share_.clearCallRules();
        EXPECT_EQ(workFilesIn(share_.path("backups")), QStringList());
    }
}

}  // namespace
}  // namespace db::testing
