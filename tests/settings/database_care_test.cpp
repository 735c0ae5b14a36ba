#include "settings/database_care.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <utility>

#include "core/new_database.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/vb/clock.h"
#include "platform/vb/variant.h"
#include "support/database_contents.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

using settings::CareOutcome;

// A child process of this test program runs one command on the file, again and again
// until it is killed, or writes as a busy workstation does.
constexpr const char* kChildCommand = "VESK_TEST_CARE_COMMAND";
constexpr const char* kChildPath = "VESK_TEST_CARE_PATH";
constexpr const char* kChildTarget = "VESK_TEST_CARE_TARGET";
constexpr int kRows = 6000;
constexpr int kWriterCommits = 30;
// The writer waits after every this many commits until the backups have gone on by one: so
// many backups run while it writes, however fast either runs.
constexpr int kCommitsPerBackup = 6;

QString backupsDone(const QString& folder, int backups) {
    return folder + QStringLiteral("/backups-%1").arg(backups);
}

int countRows(const QString& path) {
    db::Database database;
    database.open(path);
    return static_cast<int>(
        database.openRecordset("SELECT Count(*) AS n FROM Termine", db::RecordsetType::ForwardOnly)
            .value("n")
            .toDouble());
}

bool sound(const QString& path) {
    db::Database database;
    database.open(path);
    return database.integrityCheck() == QStringList{"ok"};
}

TEST(DatabaseCareProcess, RunsItsCommand) {
    const QString command = qEnvironmentVariable(kChildCommand);
    if (command.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    const QString path = qEnvironmentVariable(kChildPath);
    const QString target = qEnvironmentVariable(kChildTarget);
    if (command == "writer") {
        // Commits every 100 ms, and after every kCommitsPerBackup commits waits for one more
        // backup (the target names the folder of the barrier's files); any failure fails the
        // process.
        db::Database database;
        database.open(path);
        for (int i = 1; i <= kWriterCommits; ++i) {
            db::Transaction transaction(database);
            database.execute("INSERT INTO Termine (Info) VALUES ('writer')");
            transaction.commit();
            if (i % kCommitsPerBackup == 0)
                waitFor(backupsDone(target, i / kCommitsPerBackup));
            QThread::msleep(100);
        }
        return;
    }
    for (;;) {
        settings::CareResult result;
        if (command == "compact")
            result = settings::CompactDatabaseFile(path, "HERE", target);
        else if (command == "repair")
            result = settings::RepairDatabaseFile(path, "HERE");
        else
            result = settings::BackupDatabaseFile(path, target);
        ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
    }
}

class DatabaseCareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("Plan.mdb");
        db::Database::create(path_);
        db::Database database;
        database.open(path_);
        database.execute(
            "CREATE TABLE Stations (Kennummer COUNTER, MachineName TEXT(50), LoginDate DATETIME)");
        database.execute("CREATE TABLE Termine (Kennummer COUNTER, Info MEMO)");
        database.execute("CREATE INDEX InfoIndex ON Termine (Info)");
        db::Transaction transaction(database);
        for (const char* name : {"HERE", "OTHER"})
            database.execute("INSERT INTO Stations (MachineName) VALUES (?)", {QString(name)});
        for (int i = 0; i < kRows; ++i)
            database.execute("INSERT INTO Termine (Info) VALUES (?)",
                             {QString(300, QLatin1Char('a' + i % 26)) + QString::number(i)});
        transaction.commit();
    }

    void login(const QString& station, bool in) {
        db::Database database;
        database.open(path_);
        database.execute("UPDATE Stations SET LoginDate = ? WHERE MachineName = ?",
                         {in ? vb::Variant::fromDate(vb::Now()) : vb::Variant::null(), station});
    }

    std::unique_ptr<TestProcess> startChild(const QString& command, const QString& target) {
        auto child =
            std::make_unique<TestProcess>(QStringLiteral("DatabaseCareProcess.RunsItsCommand"));
        child->setVariable(kChildCommand, command);
        child->setVariable(kChildPath, path_);
        child->setVariable(kChildTarget, target);
        EXPECT_TRUE(child->start());
        return child;
    }

    QTemporaryDir dir_;
    QString path_;
};

TEST_F(DatabaseCareTest, NamesOfTheKeptCopyAndTheProposedBackup) {
    EXPECT_EQ(settings::DefragKeptCopyName("/db/Plan.mdb"), "/db/Pla2.MDB");
    EXPECT_EQ(settings::DefragKeptCopyName("/db/Pla2.MDB"), "/db/Pla3.MDB");
    EXPECT_EQ(settings::DefragKeptCopyName("/db/pla2.mdb"), "/db/pla3.MDB");
    const QDateTime at(QDate(2024, 3, 15), QTime(9, 30));
    struct Case {
        const char* backupPath;
        bool withDate;
        const char* proposal;
    } cases[] = {
        {"/save/Plan_Backup.MDB", true, "/save/Plan_Backup20240315_0930.MDB"},
        {"/save/Plan_Backup.MDB", false, "/save/Plan_Backup.MDB"},
        {"", false, "/db/Plan_Backup.MDB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::ProposedBackupFileName(c.backupPath, "/db/Plan.mdb", c.withDate, at),
                  c.proposal)
            << c.backupPath;
    EXPECT_EQ(settings::ProposedBackupFileName("/save/x", "/db/Plan", false, at),
              "/save/Plan_Backup.");
}

TEST_F(DatabaseCareTest, CompactionNeedsTheDatabaseAloneAndKeepsOnlyItsOwnCopy) {
    const QString kept = settings::DefragKeptCopyName(path_);
    login("HERE", true);
    login("OTHER", true);
    settings::CareResult result = settings::CompactDatabaseFile(path_, "here", QString());
    EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
    EXPECT_EQ(result.detail, "OTHER");
    EXPECT_EQ(settings::RepairDatabaseFile(path_, "HERE").outcome,
              CareOutcome::OtherStationsLoggedIn);
    EXPECT_FALSE(QFile::exists(kept));

    // Another connection in the middle of a write: refused at once, not waited for.
    login("OTHER", false);
    {
        db::Database other;
        other.open(path_);
        db::Transaction writing(other);
        EXPECT_EQ(settings::CompactDatabaseFile(path_, "HERE", QString()).outcome,
                  CareOutcome::FileInUse);
    }

    // A file under the kept copy's name that no compaction recorded stays untouched.
    QFile stranger(kept);
    ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
    stranger.write("somebody's file");
    stranger.close();
    result = settings::CompactDatabaseFile(path_, "HERE", dir_.filePath("Other2.MDB"));
    EXPECT_EQ(result.outcome, CareOutcome::UnknownKeptCopy);
    EXPECT_EQ(result.detail, kept);
    EXPECT_EQ(QFileInfo(kept).size(), 15);
    ASSERT_TRUE(QFile::remove(kept));

    for (int run = 0; run < 2; ++run) {  // the second run replaces the copy of the first
        result = settings::CompactDatabaseFile(path_, "HERE", run == 0 ? QString() : kept);
        ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
        EXPECT_EQ(countRows(path_), kRows);
        EXPECT_TRUE(sound(path_));
        EXPECT_EQ(countRows(kept), kRows);
    }
    EXPECT_EQ(settings::RepairDatabaseFile(path_, "HERE").outcome, CareOutcome::Done);
    EXPECT_EQ(countRows(path_), kRows);
}

TEST_F(DatabaseCareTest, BackupWhileAnotherWorkstationWritesIsSoundAndNeverFailsTheWriter) {
    const QString target = dir_.filePath("backup.mdb");
    EXPECT_EQ(settings::BackupDatabaseFile(path_, dir_.filePath("./Plan.mdb")).outcome,
              CareOutcome::SameFile);
    QTemporaryDir sync;
    const std::unique_ptr<TestProcess> writer = startChild("writer", sync.path());
    int backups = 0;
    do {
        const settings::CareResult result = settings::BackupDatabaseFile(path_, target);
        ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
        EXPECT_TRUE(sound(target));
        EXPECT_GE(countRows(target), kRows);
        touch(backupsDone(sync.path(), ++backups));
    } while (!writer->process().waitForFinished(150));
    EXPECT_TRUE(writer->passes());
    EXPECT_GE(backups, kWriterCommits / kCommitsPerBackup);
    EXPECT_EQ(countRows(path_), kRows + kWriterCommits);
}

// Killed at any moment, a command leaves the database sound with every row, and the copy
// made before (the previous backup, the kept copy of the previous compaction) sound with
// its rows.
TEST_F(DatabaseCareTest, AKillDuringACommandLosesNothing) {
    const QString backup = dir_.filePath("backup.mdb");
    const QString kept = settings::DefragKeptCopyName(path_);
    ASSERT_EQ(settings::BackupDatabaseFile(path_, backup).outcome, CareOutcome::Done);
    ASSERT_EQ(settings::CompactDatabaseFile(path_, "HERE", QString()).outcome, CareOutcome::Done);
    const struct {
        const char* command;
        QString target;
    } commands[] = {{"compact", kept}, {"repair", QString()}, {"backup", backup}};
    for (const auto& c : commands) {
        for (int delay : {40, 110, 260}) {
            const std::unique_ptr<TestProcess> child = startChild(c.command, c.target);
            QThread::msleep(delay);
            ASSERT_TRUE(child->running()) << c.command;
            child->kill();  // SIGKILL
            SCOPED_TRACE(std::string(c.command) + " killed after " + std::to_string(delay));
            EXPECT_TRUE(sound(path_));
            EXPECT_EQ(countRows(path_), kRows);
            for (const QString& copy : {backup, kept}) {
                EXPECT_TRUE(sound(copy));
                EXPECT_EQ(countRows(copy), kRows);
            }
        }
    }
}

// The share fails one read of the database file, at each moment of the command in turn,
// while another workstation is logged in: compaction and repair are refused every time, a
// read of the logins that failed told as the network folder out of reach, never taken for
// "nobody else", and the file and its folder stay as they were.
TEST(DataCareOnAShare, LoginsThatCantBeReadRefuseCompactionAndRepair) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString path = share.path(QStringLiteral("Plan.mdb"));
    db::Database::create(path);
    {
        db::Database database;
        database.open(path);
        database.execute(
            "CREATE TABLE Stations (Kennummer COUNTER, MachineName TEXT(50), LoginDate DATETIME)");
        database.execute("CREATE TABLE Termine (Kennummer COUNTER, Info MEMO)");
        db::Transaction transaction(database);
        for (const char* name : {"HERE", "OTHER"})
            database.execute("INSERT INTO Stations (MachineName, LoginDate) VALUES (?, ?)",
                             {QString(name), vb::Variant::fromDate(vb::Now())});
        for (int i = 0; i < 300; ++i)
            database.execute("INSERT INTO Termine (Info) VALUES (?)",
                             {QString(300, QLatin1Char('t'))});
        transaction.commit();
    }
    auto backing = [&] {
        QFile file(share.backingPath(QStringLiteral("Plan.mdb")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = backing();
    const QStringList folderBefore = QDir(share.backingPath(QString())).entryList(QDir::Files);
    const struct {
        const char* command;
        std::function<settings::CareResult()> run;
    } commands[] = {
        {"compaction", [&] { return settings::CompactDatabaseFile(path, "HERE", QString()); }},
        {"repair", [&] { return settings::RepairDatabaseFile(path, "HERE"); }},
    };
    for (const auto& c : commands) {
        int refusedAsTheShare = 0;
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(c.command) + ", read " + std::to_string(nth) + " failed");
            const int rule =
                share.failCall(SimulatedShare::Call::Read, QStringLiteral("Plan.mdb"), nth);
            const settings::CareResult result = c.run();
            const bool failed = share.callsFailed(rule) > 0;
            share.clearCallRules();
            EXPECT_TRUE(backing() == before);
            EXPECT_EQ(QDir(share.backingPath(QString())).entryList(QDir::Files), folderBefore);
            if (!failed) {
                EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
                EXPECT_EQ(result.detail, "OTHER");
                break;
            }
            EXPECT_EQ(result.outcome, CareOutcome::Unreachable);
            EXPECT_EQ(result.errorNumber, db::kErrUnreachable);
            EXPECT_TRUE(result.detail.contains("can't be reached")) << result.detail.toStdString();
            ++refusedAsTheShare;
            ASSERT_LT(nth, 200);
        }
        EXPECT_GT(refusedAsTheShare, 0) << c.command;
    }
}

// --- a repair of a file damaged among its appointments -------------------------------------

constexpr int kBookings = 3000;

// The database of makeBookedDatabase below, made at `path`.
void makeBookedDatabaseAt(const QString& path) {
    core::CreateNewDatabase(path, {});
    db::Database database;
    database.open(path);
    db::Transaction transaction(database);
    for (int p = 1; p <= 40; ++p)
        database.execute("INSERT INTO Patienten (Nachname, Vorname) VALUES (?, ?)",
                         {QStringLiteral("Person %1").arg(p), QStringLiteral("Vorname")});
    const double minute = 1.0 / 1440;
    for (int i = 0; i < kBookings; ++i) {
        const double begin = 46000 + i / 40 + (480 + (i % 40) * 15) * minute;
        database.execute(
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Status_Id, "
            "Info, Datum_Bearbeitung) VALUES (?, ?, ?, ?, 1, ?, ?)",
            {vb::Variant::fromDate(begin), vb::Variant::fromDate(begin + 15 * minute),
             vb::Variant::fromLong(1 + i % 40), QStringLiteral("D%1;").arg(1 + i % 3),
             QStringLiteral("Booking %1 ").arg(i) + QString(120, QLatin1Char('a' + i % 26)),
             vb::Variant::fromDate(begin - 3)});
    }
    transaction.commit();
}

// A database of the program at `path` with kBookings appointments, 40 a day on three resources
// over persons of its own, on some 40 pages of the table: a copy of one made once.
void makeBookedDatabase(const QString& path) {
    static QTemporaryDir folder;
    static const QString made = folder.filePath(QStringLiteral("booked.mdb"));
    if (!QFile::exists(made))
        makeBookedDatabaseAt(made);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(made, path));
}

// A leaf page of the appointments: where it lies in the file, and the appointments it holds.
struct Leaf {
    qint64 offset;
    QList<qint64> ids;
};

// The leaf pages of the appointments in the order of their ids.
QList<Leaf> appointmentLeaves(const QString& path) {
    db::Database database;
    database.open(path);
    db::Connection& connection = db::connectionOf(database);
    QList<qint64> ids;
    db::Statement rows(connection, "SELECT Kennummer FROM Termine ORDER BY Kennummer");
    while (rows.step())
        ids << rows.column(0).integer;
    QList<Leaf> leaves;
    qsizetype at = 0;
    db::Statement pages(connection,
                        "SELECT pageno, ncell FROM dbstat WHERE name = 'Termine' AND pagetype = "
                        "'leaf' ORDER BY path");
    while (pages.step()) {
        const qsizetype cells = pages.column(1).integer;
        leaves.push_back(
            {(pages.column(0).integer - 1) * db::Database::kPageSize, ids.mid(at, cells)});
        at += cells;
    }
    EXPECT_EQ(at, ids.size());
    return leaves;
}

// What the file at `path` holds, every table with its columns, indexes and rows, without the
// appointments `left`.
QString contentsWithout(const QString& path, const QList<qint64>& left) {
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("expected.mdb"));
    EXPECT_TRUE(QFile::copy(path, copy));
    db::Database database;
    database.open(copy);
    for (const qint64 id : left)
        database.execute("DELETE FROM Termine WHERE Kennummer = ?", {vb::Variant::fromLong(id)});
    return DatabaseContents(database);
}

QString contentsOf(const QString& path) {
    db::Database database;
    database.open(path);
    EXPECT_EQ(database.integrityCheck(), QStringList{"ok"});
    return DatabaseContents(database);
}

// The pages to damage, by their place among the leaves of the appointments: a leaf at a part
// of the way through them (0 the first, 0.5 the one in the middle), and that many leaves on.
struct DamagedPages {
    const char* what;
    QList<std::pair<double, int>> at;
};

// Damages the leaves of the appointments that `pages` names with `damage` (the file, where the
// leaf lies, its size), repairs the file and checks that it holds every row it held but those
// of the damaged leaves, row by row, and that the repair told how many it kept and lost.
void repairAroundDamagedPages(const QString& path, const DamagedPages& pages,
                              const std::function<void(qint64 offset, int size)>& damage) {
    SCOPED_TRACE(pages.what);
    const QList<Leaf> leaves = appointmentLeaves(path);
    ASSERT_GT(leaves.size(), 20);
    QList<const Leaf*> damaged;
    QList<qint64> lost;
    for (const auto& [part, on] : pages.at) {
        damaged << &leaves.at(qsizetype(part * double(leaves.size() - 1)) + on);
        lost << damaged.back()->ids;
    }
    const QString expected = contentsWithout(path, lost);
    for (const Leaf* leaf : damaged)
        damage(leaf->offset, db::Database::kPageSize);
    const settings::CareResult result = settings::RepairDatabaseFile(path, "HERE");
    ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
    ASSERT_EQ(result.damagedTables.size(), 1u);
    EXPECT_EQ(result.damagedTables[0].name, "Termine");
    EXPECT_EQ(result.damagedTables[0].kept, kBookings - lost.size());
    EXPECT_EQ(result.damagedTables[0].lost, lost.size());
    EXPECT_EQ(contentsOf(path), expected);
}

const DamagedPages kDamagedPages[] = {
    {"a page in the middle", {{0.5, 0}}},
    {"the first page", {{0.0, 0}}},
    {"two pages far apart", {{0.2, 0}, {0.8, 0}}},
    {"two damaged runs with a readable page between, shorter than the run before it",
     {{0.5, 0}, {0.5, 1}, {0.5, 2}, {0.5, 4}}},
};

// A repair reads around the damage in a table: every row of the damaged file that can be read
// is in the repaired file as it was (each table, its columns, its indexes built again, row by
// row), wherever the damage lies among the rows; the rows of the damaged pages alone are lost,
// and the repair tells how many rows it kept and lost.
TEST(RepairAroundDamage, KeepsEveryRowOutsideTheDamagedPages) {
    for (const DamagedPages& pages : kDamagedPages) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
        makeBookedDatabase(path);
        // Random bytes over the page, as a disk or a program writes garbage.
        QRandomGenerator garbage(75);
        repairAroundDamagedPages(path, pages, [&](qint64 offset, int size) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (char& byte : bytes)
                byte = static_cast<char>(garbage.bounded(256));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(offset);
            file.write(bytes);
        });
    }
}

// The same where the disk under the network folder can't read the page, while the share answers
// every other read.
TEST(RepairAroundDamage, KeepsEveryRowOutsideARegionTheDiskCantRead) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    for (const DamagedPages& pages : kDamagedPages) {
        if (pages.at.size() > 1)
            continue;  // the share has one region that can't be read
        SimulatedShare share;
        ASSERT_TRUE(share.mounted());
        const QString path = share.path(QStringLiteral("vesk.mdb"));
        makeBookedDatabase(path);
        repairAroundDamagedPages(path, pages, [&](qint64 offset, int size) {
            share.failReadsOf(QStringLiteral("vesk.mdb"), offset, size);
        });
        EXPECT_GT(share.badReads(), 0u);
    }
}

}  // namespace
