#include "settings/database_care.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

#include "core/db_connection.h"
#include "core/new_database.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/vb/clock.h"
#include "platform/vb/variant.h"
#include "settings/running_workstation.h"
#include "support/database_contents.h"
#include "support/file_barrier.h"
#include "support/prompt_script.h"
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

// Files of the meeting of the repair and a workstation that saves while it runs.
QString saverFile(const QString& sync, const QString& name) {
    return sync + QLatin1Char('/') + name;
}

// A workstation that works while the repair runs: it saves a person before, one at each step
// of the repair that the test names (try-N), telling how each save ended (tried-N: "saved" or
// the error's number), and one after the repair.
void saveWhileTheRepairRuns(const QString& path, const QString& sync) {
    db::Database::setBusyTimeout(200);
    db::Database database;
    database.open(path);
    const auto save = [&database](const QString& name) {
        db::Transaction transaction(database);
        database.execute("INSERT INTO Patienten (Nachname) VALUES (?)", {name});
        transaction.commit();
    };
    save("before");
    touch(saverFile(sync, "saved-before"));
    for (int step = 1;; ++step) {
        const QString tryNow = saverFile(sync, QStringLiteral("try-%1").arg(step));
        const QString after = saverFile(sync, "after");
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(tryNow) && !QFile::exists(after)) {
            ASSERT_LT(waited.elapsed(), 120000) << "the repair did not come on";
            QThread::msleep(1);
        }
        if (!QFile::exists(tryNow))
            break;
        QString outcome = QStringLiteral("saved");
        try {
            save(QStringLiteral("step %1").arg(step));
        } catch (const db::DbError& error) {
            outcome = QString::number(error.number());
        }
        QFile told(saverFile(sync, QStringLiteral("tried-%1").arg(step) + ".part"));
        ASSERT_TRUE(told.open(QIODevice::WriteOnly));
        told.write(outcome.toUtf8());
        told.close();
        ASSERT_TRUE(told.rename(saverFile(sync, QStringLiteral("tried-%1").arg(step))));
    }
    save("after");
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
    if (command == "saver") {
        saveWhileTheRepairRuns(path, target);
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

// --- the login check: which workstations work with the file ---------------------------------

// The program's database at `path`, with this workstation ("HERE") marked as logged in.
void makeProgramDatabase(const QString& path) {
    core::CreateNewDatabase(path, {});
    db::Database database;
    database.open(path);
    database.execute("INSERT INTO Stations (MachineName, LoginDate) VALUES ('HERE', Now())");
}

// The LoginDate of a workstation's row, Null where it is logged out.
vb::Variant loginDate(const QString& path, const QString& station) {
    db::Database database;
    database.open(path);
    return database
        .openRecordset("SELECT LoginDate FROM Stations WHERE MachineName = ?",
                       db::RecordsetType::Snapshot, {station})
        .value("LoginDate");
}

qint32 stationId(const QString& path, const QString& station) {
    db::Database database;
    database.open(path);
    return static_cast<qint32>(database
                                   .openRecordset("SELECT Kennummer FROM Stations WHERE "
                                                  "MachineName = ?",
                                                  db::RecordsetType::Snapshot, {station})
                                   .value("Kennummer")
                                   .toDouble());
}

using Care = std::function<settings::CareResult(const settings::ConfirmedEnds&)>;

// Compaction and repair of the file at `path` by this workstation, with what the user confirmed.
std::vector<std::pair<const char*, Care>> careCommands(const QString& path) {
    return {{"compaction",
             [path](const settings::ConfirmedEnds& confirmed) {
                 return settings::CompactDatabaseFile(path, "HERE", QString(), confirmed);
             }},
            {"repair", [path](const settings::ConfirmedEnds& confirmed) {
                 return settings::RepairDatabaseFile(path, "HERE", confirmed);
             }}};
}

class LoginCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::setTextLanguage(QStringLiteral("EN"));
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("vesk.mdb");
        makeProgramDatabase(path_);
    }
    void TearDown() override { core::resetTexts(); }

    QTemporaryDir dir_;
    QString path_;
};

// A workstation whose program runs (a second process that logged in as the program does) keeps
// compaction and repair refused whatever the user confirms, and so does one whose row is gone;
// killed, its lock is free: the next command runs, names it as ended without logging out and
// clears its mark. One that logged out is named by nobody.
TEST_F(LoginCheckTest, ARunningWorkstationRefusesCompactionAndRepairUntilItsProcessEnds) {
    RunningWorkstation other(path_, "OTHER");
    ASSERT_TRUE(other.loggedIn());
    const settings::ConfirmedEnds confirmations[] = {{}, {{"OTHER"}, false}, {{"OTHER"}, true}};
    for (const auto& [command, run] : careCommands(path_)) {
        for (const settings::ConfirmedEnds& confirmed : confirmations) {
            SCOPED_TRACE(command);
            const settings::CareResult result = run(confirmed);
            EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
            EXPECT_EQ(result.detail, "OTHER");
            EXPECT_EQ(result.workingStations, QStringList{"OTHER"});
            EXPECT_TRUE(result.unconfirmedStations.isEmpty());
            EXPECT_TRUE(result.endedStations.isEmpty());
        }
    }
    // A row removed while its program runs: its lock still counts, told by its number.
    RunningWorkstation unnamed(path_, "UNNAMED");
    ASSERT_TRUE(unnamed.loggedIn());
    const qint32 unnamedId = stationId(path_, "UNNAMED");
    {
        db::Database database;
        database.open(path_);
        database.execute("DELETE FROM Stations WHERE MachineName = 'UNNAMED'");
    }
    settings::CareResult result = settings::CompactDatabaseFile(path_, "HERE", QString());
    EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
    EXPECT_EQ(result.detail, QStringLiteral("OTHER, workstation no. %1").arg(unnamedId));
    ASSERT_TRUE(unnamed.kill());

    ASSERT_TRUE(other.kill());
    EXPECT_FALSE(loginDate(path_, "OTHER").isNull());
    result = settings::RepairDatabaseFile(path_, "HERE");
    ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
    EXPECT_EQ(result.endedStations, QStringList{"OTHER"});
    EXPECT_TRUE(loginDate(path_, "OTHER").isNull());
    EXPECT_FALSE(loginDate(path_, "HERE").isNull());  // this workstation's own stays

    // A workstation whose mark another cleared (the other copy under its name that ended first,
    // the workstations' editor) works all the same while it holds its lock.
    RunningWorkstation third(path_, "THIRD");
    ASSERT_TRUE(third.loggedIn());
    {
        db::Database database;
        database.open(path_);
        database.execute("UPDATE Stations SET LoginDate = Null WHERE MachineName = 'THIRD'");
    }
    result = settings::CompactDatabaseFile(path_, "HERE", QString());
    EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
    EXPECT_EQ(result.detail, "THIRD");
    ASSERT_TRUE(third.logOut());
    result = settings::CompactDatabaseFile(path_, "HERE", QString());
    ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
    EXPECT_TRUE(result.endedStations.isEmpty());
}

// Two copies of the program under one workstation name (two users of one terminal server)
// share its row: the check of one refuses while the other works, naming it as another user of
// this computer, in compaction and repair alike, also once the other copy's start has marked the
// row anew or its mark was cleared; once the other has logged out (which clears the row they
// share), the check passes. This process is the checking copy: logged in through the program's
// registration, its connection closed as before data care.
TEST_F(LoginCheckTest, AnotherCopyUnderThisWorkstationsNameRefusesDataCare) {
    PromptScript prompts;
    core::gDBPath = path_;
    ASSERT_TRUE(core::gDB_Open(path_, true));
    core::gStationName = QStringLiteral("HERE");
    core::gStationId = core::GetStationPreferences(core::gStationName);
    core::gDB_Release();
    struct Release {
        ~Release() {
            core::StationLogout();
            core::ResetDbConnectionState();
        }
    } release;
    ASSERT_GT(core::gStationId, 0);
    RunningWorkstation copy(path_, "HERE");
    ASSERT_TRUE(copy.loggedIn());
    ASSERT_EQ(copy.slot(), core::gStationId);
    for (const auto& [command, run] : careCommands(path_)) {
        SCOPED_TRACE(command);
        const settings::CareResult result = run({});
        EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
        EXPECT_EQ(result.workingStations, QStringList{"HERE, another user of this computer"});
        EXPECT_TRUE(result.endedStations.isEmpty());
    }
    ASSERT_TRUE(copy.logOut());
    EXPECT_TRUE(loginDate(path_, "HERE").isNull());  // the row they share, cleared for both
    const settings::CareResult result = settings::CompactDatabaseFile(path_, "HERE", QString());
    EXPECT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
}

// A workstation whose share lost its login's lock (the share's connection made anew) takes it
// again at its next refresh tick: data care is refused naming it, never told it ended.
TEST_F(LoginCheckTest, ALockLostByTheShareIsTakenAgainAtTheNextTick) {
    RunningWorkstation other(path_, "OTHER");
    ASSERT_TRUE(other.loggedIn());
    other.loseItsLock();
    other.keepItsLock();
    const settings::CareResult result = settings::CompactDatabaseFile(path_, "HERE", QString());
    EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
    EXPECT_EQ(result.workingStations, QStringList{"OTHER"});
    EXPECT_TRUE(result.endedStations.isEmpty());
    EXPECT_FALSE(loginDate(path_, "OTHER").isNull());
}

// The program's database on the simulated share.
class LoginCheckOnAShare : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        core::setTextLanguage(QStringLiteral("EN"));
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        path_ = share_->path(QStringLiteral("vesk.mdb"));
        makeProgramDatabase(path_);
    }
    void TearDown() override { core::resetTexts(); }

    std::unique_ptr<SimulatedShare> share_;
    QString path_;
};

// Where the share passes no lock of the logins on (every lock call on their file refused), a
// workstation marked as logged in may still work whatever its lock says: each is refused until
// the user confirms it by name, also once its process has ended, and each confirmed is cleared
// as ended. So is a mark that no login's lock ever backed (left by a program without one).
TEST_F(LoginCheckOnAShare, WhereLocksCantBeTestedEachWorkstationIsConfirmedByName) {
    SimulatedShare& share = *share_;
    const QString& path = path_;
    share.failCallWith(ENOLCK, SimulatedShare::Call::Lock, QStringLiteral("vesk.mdb-logins"), 1,
                       1 << 30);
    RunningWorkstation other(path, "OTHER");
    ASSERT_TRUE(other.loggedIn());
    {
        db::Database database;
        database.open(path);
        database.execute("INSERT INTO Stations (MachineName, LoginDate) VALUES ('GONE', Now())");
    }
    for (const auto& [command, run] : careCommands(path)) {
        SCOPED_TRACE(command);
        const settings::CareResult result = run({});
        EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
        EXPECT_EQ(result.detail, "OTHER, GONE");
        EXPECT_TRUE(result.workingStations.isEmpty());
        EXPECT_EQ(result.unconfirmedStations, QStringList({"OTHER", "GONE"}));
    }
    ASSERT_TRUE(other.kill());
    settings::CareResult result = settings::RepairDatabaseFile(path, "HERE");
    EXPECT_EQ(result.unconfirmedStations, QStringList({"OTHER", "GONE"}));
    // Each one the user confirms is cleared, also where another keeps the command refused.
    result = settings::CompactDatabaseFile(path, "HERE", QString(), {{"GONE"}, false});
    EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
    EXPECT_EQ(result.unconfirmedStations, QStringList{"OTHER"});
    EXPECT_EQ(result.endedStations, QStringList{"GONE"});
    EXPECT_TRUE(loginDate(path, "GONE").isNull());
    result = settings::RepairDatabaseFile(path, "HERE", {{"OTHER"}, false});
    ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
    EXPECT_EQ(result.endedStations, QStringList{"OTHER"});
    EXPECT_TRUE(loginDate(path, "OTHER").isNull());
}

// A login whose open of the logins file failed once on the share opens it again and holds its
// lock: data care names it as working. One whose every open failed holds none, and its slot's
// note is that of its row's earlier login (which crashed): it is asked about by name, never told
// ended, until its next refresh tick takes the lock, once the share answers again.
TEST_F(LoginCheckOnAShare, ALoginWhoseOpenOfTheLoginsFailedIsNeverToldEnded) {
    SimulatedShare& share = *share_;
    const QString& path = path_;
    {
        RunningWorkstation earlier(path, "OTHER");
        ASSERT_TRUE(earlier.loggedIn());
        ASSERT_TRUE(earlier.kill());  // leaves a note that its lock could be tested
    }
    const struct {
        const char* what;
        int failedOpens;
        QStringList working;
        QStringList unconfirmed;
    } cases[] = {
        {"one open failed", 1, {"OTHER"}, {}},
        {"every open failed", 1 << 20, {}, {"OTHER"}},
    };
    int later = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A start of its own second, whatever the clock does meanwhile.
        later += 3600;
        share.failCall(SimulatedShare::Call::Open, QStringLiteral("vesk.mdb-logins"), 1,
                       c.failedOpens);
        RunningWorkstation other(path, "OTHER", later);
        ASSERT_TRUE(other.loggedIn());
        share.clearCallRules();
        for (const auto& [command, run] : careCommands(path)) {
            SCOPED_TRACE(command);
            const settings::CareResult result = run({});
            EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
            EXPECT_EQ(result.workingStations, c.working);
            EXPECT_EQ(result.unconfirmedStations, c.unconfirmed);
            EXPECT_TRUE(result.endedStations.isEmpty());
        }
        EXPECT_FALSE(loginDate(path, "OTHER").isNull());
        other.keepItsLock();
        const settings::CareResult result = settings::RepairDatabaseFile(path, "HERE");
        EXPECT_EQ(result.workingStations, QStringList{"OTHER"});
        ASSERT_TRUE(other.kill());
    }
}

// The page of the logins that the disk under the share can't read, while the share answers
// every other read: told as the disk (3044) at the first try, not as the network. A compaction
// stops there; a repair goes on once the user confirms that every other workstation has ended,
// unless a lock of a login is held (told by its number, the row being unreadable).
TEST_F(LoginCheckOnAShare, AnUnreadableLoginsPageIsToldAsTheDiskAndConfirmedForARepair) {
    SimulatedShare& share = *share_;
    const QString& path = path_;
    RunningWorkstation other(path, "OTHER");
    ASSERT_TRUE(other.loggedIn());
    const qint32 otherId = stationId(path, "OTHER");
    qint64 page = 0;
    {
        db::Database database;
        database.open(path);
        db::Statement pages(db::connectionOf(database),
                            "SELECT pageno FROM dbstat WHERE name = 'Stations'");
        ASSERT_TRUE(pages.step());
        page = pages.column(0).integer;
        ASSERT_FALSE(pages.step());  // the table is one page
    }
    share.failReadsOf(QStringLiteral("vesk.mdb"), (page - 1) * db::Database::kPageSize,
                      db::Database::kPageSize);
    settings::CareResult result = settings::RepairDatabaseFile(path, "HERE");
    EXPECT_EQ(result.outcome, CareOutcome::LoginsUnreadable);
    EXPECT_EQ(result.errorNumber, db::kErrUnreadablePart);
    EXPECT_EQ(result.detail, db::jetErrorText(db::kErrUnreadablePart, path));
    result = settings::CompactDatabaseFile(path, "HERE", QString());
    EXPECT_EQ(result.outcome, CareOutcome::UnreadablePart);
    EXPECT_EQ(result.errorNumber, db::kErrUnreadablePart);
    result = settings::RepairDatabaseFile(path, "HERE", {{}, true});
    EXPECT_EQ(result.outcome, CareOutcome::OtherStationsLoggedIn);
    EXPECT_EQ(result.detail, QStringLiteral("workstation no. %1").arg(otherId));
    ASSERT_TRUE(other.kill());
    result = settings::RepairDatabaseFile(path, "HERE", {{}, true});
    ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
    EXPECT_TRUE(result.diskFailed);
    EXPECT_GT(share.badReads(), 0u);
    share.failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
    EXPECT_TRUE(sound(path));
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

// The meeting of the repair below with the workstation that saves meanwhile.
QString repairSync;
QStringList savesDuringTheRepair;

void trySavingNow(db::RepairStep) {
    const int step = static_cast<int>(savesDuringTheRepair.size()) + 1;
    touch(saverFile(repairSync, QStringLiteral("try-%1").arg(step)));
    const QString tried = saverFile(repairSync, QStringLiteral("tried-%1").arg(step));
    waitFor(tried);
    QFile told(tried);
    savesDuringTheRepair << (told.open(QIODevice::ReadOnly) ? QString::fromUtf8(told.readAll())
                                                            : QStringLiteral("nothing told"));
}

// The repair holds the file alone from the login check to its last write: a workstation that
// works with the file after all (one the user took for ended) is refused each save it tries at
// every step of the repair of a damaged file, told as a file in use, and loses none: what it
// saved before is in the repaired file, and it saves again once the repair is done.
TEST(RepairAroundDamage, AWorkstationThatWorksMeanwhileIsRefusedItsSavesAndLosesNone) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    makeBookedDatabase(path);
    const QList<Leaf> leaves = appointmentLeaves(path);
    ASSERT_GT(leaves.size(), 4);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(leaves.at(leaves.size() / 2).offset);
        file.write(QByteArray(db::Database::kPageSize, '\x5A'));
    }
    QTemporaryDir sync;
    repairSync = sync.path();
    savesDuringTheRepair.clear();
    auto saver =
        std::make_unique<TestProcess>(QStringLiteral("DatabaseCareProcess.RunsItsCommand"));
    saver->setVariable(kChildCommand, QStringLiteral("saver"));
    saver->setVariable(kChildPath, path);
    saver->setVariable(kChildTarget, sync.path());
    ASSERT_TRUE(saver->start());
    waitFor(saverFile(sync.path(), "saved-before"));
    db::setRepairHook(trySavingNow);
    const settings::CareResult result = settings::RepairDatabaseFile(path, "HERE");
    db::setRepairHook(nullptr);
    touch(saverFile(sync.path(), "after"));
    EXPECT_TRUE(saver->passes());
    ASSERT_EQ(result.outcome, CareOutcome::Done) << result.detail.toStdString();
    ASSERT_EQ(result.damagedTables.size(), 1u);
    EXPECT_GE(savesDuringTheRepair.size(), 3) << savesDuringTheRepair.join(' ').toStdString();
    for (const QString& outcome : savesDuringTheRepair)
        EXPECT_TRUE(db::DbError(outcome.toInt()).isLocked()) << outcome.toStdString();
    db::Database database;
    database.open(path);
    QStringList saved;
    for (db::Recordset rows = database.openRecordset(
             "SELECT Nachname FROM Patienten WHERE Vorname Is Null ORDER BY Kennummer",
             db::RecordsetType::ForwardOnly);
         !rows.eof(); rows.moveNext())
        saved << rows.value("Nachname").toString();
    EXPECT_EQ(saved, QStringList({"before", "after"}));
}

}  // namespace
