#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <utility>

#include "open_descriptors.h"
#include "platform/db/connection.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/maintenance.h"
#include "support/simulated_share.h"
#include "support/test_process.h"
#include "temp_database.h"

namespace db::testing {
namespace {

class MaintenanceTest : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute("CREATE TABLE Termine (Kennummer COUNTER, Info MEMO)");
        db_.execute("CREATE INDEX InfoIndex ON Termine (Info)");
        db_.execute("CREATE TABLE Farben (Kennummer LONG, Name TEXT(20))");
        for (int i = 1; i <= 3; ++i)
            db_.execute("INSERT INTO Farben (Kennummer, Name) VALUES (?, ?)",
                        {i, QStringLiteral("Farbe %1").arg(i)});
        Transaction transaction(db_);
        for (int i = 0; i < 400; ++i)
            db_.execute("INSERT INTO Termine (Info) VALUES (?)",
                        {QString(500, QLatin1Char('a' + i % 26))});
        transaction.commit();
    }

    static int rows(Database& database, const QString& table) {
        return static_cast<int>(
            database.openRecordset("SELECT Count(*) AS n FROM " + table, RecordsetType::ForwardOnly)
                .value("n")
                .toDouble());
    }

    static int rows(const QString& path, const QString& table) {
        Database database;
        database.open(path);
        return rows(database, table);
    }
};

TEST_F(MaintenanceTest, CompactingInPlaceKeepsACopyAndNeedsTheFileAlone) {
    db_.execute("DELETE FROM Termine WHERE Kennummer > 10");
    const QString kept = dir_.filePath("vesk2.MDB");
    const qint64 sizeBefore = QFileInfo(path_).size();

    // Another connection reading or writing at the moment keeps the file from compacting,
    // and the attempt gives up quickly instead of holding the others up.
    db_.beginTrans();
    Database exclusive;
    EXPECT_EQ(errorNumber([&] { exclusive.open(path_, OpenMode::Exclusive); }), kErrFileInUse);
    db_.rollback();

    Database other = otherConnection();  // open, but idle: its next write sees the result
    db_.close();
    exclusive.open(path_, OpenMode::Exclusive);
    compactDatabase(exclusive, kept);
    exclusive.close();
    EXPECT_LT(QFileInfo(path_).size(), sizeBefore);
    EXPECT_EQ(rows(path_, "Termine"), 10);
    EXPECT_EQ(rows(path_, "Farben"), 3);
    EXPECT_EQ(rows(kept, "Termine"), 10);
    EXPECT_FALSE(QFile::exists(kept + ".part"));
    other.execute("INSERT INTO Termine (Info) VALUES ('new')");
    EXPECT_EQ(other.openRecordset("SELECT Max(Kennummer) AS k FROM Termine").value("k"),
              vb::Variant::fromLong(401));  // AutoNumbers go on after the deleted ones
    EXPECT_EQ(rows(path_, "Termine"), 11);

    // A second compaction replaces the kept copy; the live file itself is never the copy.
    other.close();
    exclusive.open(path_, OpenMode::Exclusive);
    compactDatabase(exclusive, kept);
    EXPECT_EQ(errorNumber([&] { compactDatabase(exclusive, path_); }), kErrCannotOpen);
    exclusive.close();
    EXPECT_EQ(rows(kept, "Termine"), 11);
    EXPECT_EQ(rows(path_, "Termine"), 11);
}

// New files and compacted copies have the program's page size, chosen for a network share;
// a file of smaller pages keeps them until it is compacted.
TEST_F(MaintenanceTest, NewAndCompactedFilesHaveTheProgramsPageSize) {
    auto pageSize = [](const QString& path) {
        Database database;
        database.open(path);
        return connectionOf(database).scalar("PRAGMA page_size").integer;
    };
    EXPECT_EQ(pageSize(path_), Database::kPageSize);

    const QString small = dir_.filePath("small.mdb");
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(small).constData(), &handle), SQLITE_OK);
    const QByteArray setup = QStringLiteral(
                                 "PRAGMA page_size = 4096; PRAGMA application_id = %1; CREATE "
                                 "TABLE Farben (Kennummer INTEGER, Name TEXT); INSERT INTO Farben "
                                 "VALUES (1, 'Rot');")
                                 .arg(Database::kApplicationId)
                                 .toUtf8();
    ASSERT_EQ(sqlite3_exec(handle, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
    EXPECT_EQ(pageSize(small), 4096);

    {
        Database exclusive;
        exclusive.open(small, OpenMode::Exclusive);
        compactDatabase(exclusive, dir_.filePath("small2.MDB"));
    }
    EXPECT_EQ(pageSize(small), Database::kPageSize);
    EXPECT_EQ(rows(small, "Farben"), 1);
}

TEST_F(MaintenanceTest, AnExclusiveConnectionKeepsOthersOut) {
    db_.close();
    Database exclusive;
    exclusive.open(path_, OpenMode::Exclusive);
    Database::setBusyTimeout(200);
    Database other;
    EXPECT_EQ(errorNumber([&] { other.open(path_); }), kErrFileInUse);
    Database::setBusyTimeout(10000);
    exclusive.close();
    other.open(path_);
    EXPECT_EQ(rows(other, "Farben"), 3);
}

TEST_F(MaintenanceTest, RepairRebuildsADamagedFileFromWhatCanBeRead) {
    const qint64 farbenBefore = rows(db_, "Farben");
    db_.close();
    auto repair = [&] {
        Database exclusive;
        exclusive.open(path_, OpenMode::Exclusive);
        repairDatabase(exclusive);
    };
    repair();  // a sound file: only its indexes are rebuilt
    EXPECT_EQ(rows(path_, "Termine"), 400);
    EXPECT_FALSE(QFile::exists(path_ + ".damaged"));

    // Garbage over the last page of the file, one of those written last with the rows of
    // Termine and their index.
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(file.size() - Database::kPageSize);
        file.write(QByteArray(Database::kPageSize, '\x5A'));
    }
    {
        Database damaged;
        damaged.open(path_);
        EXPECT_NE(damaged.integrityCheck(), QStringList{"ok"});
    }
    repair();
    Database repaired;
    repaired.open(path_);
    EXPECT_EQ(repaired.integrityCheck(), QStringList{"ok"});
    EXPECT_EQ(rows(repaired, "Farben"), farbenBefore);
    EXPECT_LE(rows(repaired, "Termine"), 400);
    EXPECT_TRUE(QFile::exists(path_ + ".damaged"));
    // The salvaged copy went with everything beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList({"*.repaired*"}, QDir::Files), QStringList());
    // The layer's definitions came along: the text length is still checked.
    EXPECT_EQ(errorNumber([&] {
                  repaired.execute("UPDATE Farben SET Name = ?", {QString(21, QLatin1Char('x'))});
              }),
              kErrFieldTooSmall);
}

// A repair tells how many rows of each damaged table it kept and lost, in the order of the
// schema: the rows the file held are counted on an index of the table; where a table has none,
// it tells the rows kept alone.
TEST_F(MaintenanceTest, ARepairCountsTheRowsOfEachTableItKeptAndLost) {
    db_.execute("CREATE TABLE Notizen (Kennummer COUNTER, Notiz MEMO)");
    {
        Transaction transaction(db_);
        for (int i = 0; i < 300; ++i)
            db_.execute("INSERT INTO Notizen (Notiz) VALUES (?)", {QString(500, QLatin1Char('n'))});
        transaction.commit();
    }
    // A leaf in the middle of each table, and the rows it holds.
    const auto middleLeaf = [this](const char* table) {
        Statement leaves(connectionOf(db_),
                         "SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                         "ORDER BY path");
        leaves.bind(1, SqlValue::fromText(QLatin1String(table)));
        QList<std::pair<qint64, qint64>> pages;
        while (leaves.step())
            pages << std::pair(leaves.column(0).integer, leaves.column(1).integer);
        return pages.size() > 2 ? pages.at(pages.size() / 2) : std::pair<qint64, qint64>{0, 0};
    };
    const auto [termine, lostTermine] = middleLeaf("Termine");
    const auto [notizen, lostNotizen] = middleLeaf("Notizen");
    ASSERT_GT(termine, 0);
    ASSERT_GT(notizen, 0);
    db_.close();
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (const qint64 page : {termine, notizen}) {
            file.seek((page - 1) * Database::kPageSize);
            file.write(QByteArray(Database::kPageSize, '\x5A'));
        }
    }
    RepairReport report;
    {
        Database exclusive;
        exclusive.open(path_, OpenMode::Exclusive);
        report = repairDatabase(exclusive);
    }
    ASSERT_EQ(report.damagedTables.size(), 2u);
    EXPECT_EQ(report.damagedTables[0].name, "Termine");
    EXPECT_EQ(report.damagedTables[0].kept, 400 - lostTermine);
    EXPECT_EQ(report.damagedTables[0].lost, lostTermine);
    EXPECT_EQ(report.damagedTables[1].name, "Notizen");
    EXPECT_EQ(report.damagedTables[1].kept, 300 - lostNotizen);
    EXPECT_EQ(report.damagedTables[1].lost, -1);
    EXPECT_EQ(rows(path_, "Termine"), 400 - lostTermine);
    EXPECT_EQ(rows(path_, "Notizen"), 300 - lostNotizen);
    EXPECT_EQ(rows(path_, "Farben"), 3);
}

TEST_F(MaintenanceTest, FilesTheMaintenanceDidNotMakeStayAndKeptCopiesAreNotReplaced) {
    // Files of the user's under the names that work files once had.
    const QString target = dir_.filePath("backup.mdb");
    for (const QString& name : {target + ".part", path_ + ".repaired", path_ + ".damaged"}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    backupDatabase(path_, target);
    EXPECT_EQ(rows(target, "Termine"), 400);
    db_.close();
    // Two repairs of a damaged file: each keeps its own copy of the damaged file.
    for (int run = 0; run < 2; ++run) {
        {
            QFile file(path_);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(file.size() - Database::kPageSize);
            file.write(QByteArray(Database::kPageSize, static_cast<char>('\x5A' + run)));
        }
        Database exclusive;
        exclusive.open(path_, OpenMode::Exclusive);
        repairDatabase(exclusive);
    }
    for (const QString& name : {target + ".part", path_ + ".repaired", path_ + ".damaged"}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), "the user's own") << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(path_ + ".damaged.2"));
    EXPECT_TRUE(QFile::exists(path_ + ".damaged.3"));
    // Nothing else left behind but the layer's own files that every database has.
    QStringList left = QDir(dir_.path()).entryList(QDir::Files);
    for (const QString& companion : companionFilesOf(path_))
        left.removeAll(QFileInfo(companion).fileName());
    EXPECT_EQ(left.size(), 7) << left.join(' ').toStdString();
}

TEST_F(MaintenanceTest, BackupCopiesWhileTheDatabaseStaysInUse) {
    const QString target = dir_.filePath("backup.mdb");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older backup");
    old.close();

    Database other = otherConnection();
    backupDatabase(path_, target);
    EXPECT_EQ(rows(target, "Termine"), 400);
    EXPECT_FALSE(QFile::exists(target + ".part"));
    other.execute("DELETE FROM Termine");  // the workstations go on working
    EXPECT_EQ(rows(target, "Termine"), 400);

    // The database itself under another spelling or through a link is never a target.
    const QString link = dir_.filePath("link.mdb");
    ASSERT_TRUE(QFile::link(path_, link));
    for (const QString& same : {dir_.filePath("./vesk.mdb"), link})
        EXPECT_EQ(errorNumber([&] { backupDatabase(path_, same); }), kErrCannotOpen)
            << same.toStdString();
    EXPECT_EQ(rows(path_, "Farben"), 3);
}

TEST_F(MaintenanceTest, FilesOfOtherProgramsAreRefused) {
    const QString foreign = dir_.filePath("notes.mdb");
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database at all, just some text that is long enough to look like one");
    file.close();
    Database exclusive;
    EXPECT_EQ(errorNumber([&] { exclusive.open(foreign, OpenMode::Exclusive); }),
              kErrUnrecognizedFormat);
    EXPECT_EQ(errorNumber([&] { backupDatabase(foreign, dir_.filePath("y.mdb")); }),
              kErrUnrecognizedFormat);
    EXPECT_FALSE(QFile::exists(dir_.filePath("y.mdb")));
}

// --- care of a file on a share that fails a call -------------------------------------------

// What a step of a repair meets: from there on the share counts the reads of the file it
// repairs (or of the files armedName names) and fails the armedNth of them and armedCount - 1
// after it (the rule's number in armedRule); it answers every other call.
SimulatedShare* armedShare = nullptr;
QString armedName = QStringLiteral("vesk.mdb");
RepairStep armedStep = RepairStep::Check;
int armedNth = 0;
int armedCount = 0;
int armedRule = -1;
constexpr int kAllReads = 1000000;

void armTheRuleAtTheArmedStep(RepairStep step) {
    if (step == armedStep && armedRule < 0)
        armedRule =
            armedShare->failCall(SimulatedShare::Call::Read, armedName, armedNth, armedCount);
}

// What a step of a repair meets instead: the share drops there (every call fails) and stays
// down until the test brings it back.
void dropTheShareAtTheArmedStep(RepairStep step) {
    if (step == armedStep)
        armedShare->fail(SimulatedShare::Fail::Eio);
}

// What runs once when a repair reaches armedStep instead.
std::function<void()> armedAction;

void runTheArmedActionAtTheArmedStep(RepairStep step) {
    if (step == armedStep && armedAction)
        std::exchange(armedAction, nullptr)();
}

// A database of 400 appointments on the simulated share.
class CareOnAShare : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(share_.mounted());
        path_ = share_.path(QStringLiteral("vesk.mdb"));
        Database::create(path_);
        Database db;
        db.open(path_);
        db.execute("CREATE TABLE Termine (Kennummer COUNTER, Info MEMO)");
        db.execute("CREATE INDEX InfoIndex ON Termine (Info)");
        Transaction transaction(db);
        for (int i = 0; i < 400; ++i)
            db.execute("INSERT INTO Termine (Info) VALUES (?)",
                       {QString(500, QLatin1Char('a' + i % 26)) + QString::number(i)});
        transaction.commit();
    }
    void TearDown() override {
        setRepairHook(nullptr);
        armedShare = nullptr;
        armedAction = nullptr;
        armedName = QStringLiteral("vesk.mdb");
    }

    // Once the repair reaches `step`, `action` runs.
    void atStep(RepairStep step, std::function<void()> action) {
        armedStep = step;
        armedAction = std::move(action);
        setRepairHook(runTheArmedActionAtTheArmedStep);
    }

    // Once the repair reaches `step`, the share fails the `nth` read of the file from there on
    // and `count` - 1 after it.
    void armAt(RepairStep step, int nth, int count) {
        armedShare = &share_;
        armedStep = step;
        armedNth = nth;
        armedCount = count;
        armedRule = -1;
        setRepairHook(armTheRuleAtTheArmedStep);
    }

    // A repair during which the share drops at `step` and stays down to the repair's end: it
    // fails; then the share is back.
    void repairThroughADropAt(RepairStep step) {
        armedShare = &share_;
        armedStep = step;
        setRepairHook(dropTheShareAtTheArmedStep);
        EXPECT_EQ(repair(), kErrUnreachable);
        setRepairHook(nullptr);
        share_.fail(SimulatedShare::Fail::Off);
    }

    // Whether the file `name` behind the share holds `expected`.
    bool holds(const QString& name, const QByteArray& expected) const {
        QFile file(share_.backingPath(name));
        return file.open(QIODevice::ReadOnly) && file.readAll() == expected;
    }

    QByteArray bytes() const {
        QFile file(share_.backingPath(QStringLiteral("vesk.mdb")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Garbage over the last page of the file, one of those written last with the rows of
    // Termine and their index.
    void damage() {
        QFile file(share_.backingPath(QStringLiteral("vesk.mdb")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(file.size() - Database::kPageSize);
        file.write(QByteArray(Database::kPageSize, '\x5A'));
    }

    // Where the pages of a table or an index (of one type: "leaf", "internal"; or all) lie in
    // the file, in the order of the file.
    QList<qint64> offsetsOf(const QString& name, const QString& type = QString()) const {
        Database db;
        db.open(path_);
        Statement pages(connectionOf(db),
                        "SELECT pageno FROM dbstat WHERE name = ? AND (? = '' OR pagetype = ?) "
                        "ORDER BY pageno");
        pages.bind(1, SqlValue::fromText(name));
        pages.bind(2, SqlValue::fromText(type));
        pages.bind(3, SqlValue::fromText(type));
        QList<qint64> offsets;
        while (pages.step())
            offsets << (pages.column(0).integer - 1) * Database::kPageSize;
        return offsets;
    }

    int repair() {
        return errorNumber([&] {
            Database exclusive;
            exclusive.open(path_, OpenMode::Exclusive);
            repairDatabase(exclusive);
        });
    }

    // The files in the share's folder, as another process sees them, but for the database, the
    // files the layer keeps beside it, and the copies the tests ask for.
    QStringList filesBeside(const QStringList& copies = {}) const {
        QStringList files = QDir(share_.backingPath(QString())).entryList(QDir::Files);
        for (const QString& file : copies + QStringList{QStringLiteral("vesk.mdb")}) {
            files.removeAll(file);
            for (const QString& companion : companionFilesOf(file))
                files.removeAll(companion);
        }
        return files;
    }

    SimulatedShare share_;
    QString path_;
};

// A read that the share fails while the repair checks a sound file is no damage: nothing is
// salvaged, copied or changed, and the repair fails with the share's text.
TEST_F(CareOnAShare, AFailedReadDuringTheCheckFailsTheRepairAndChangesNothing) {
    const QByteArray before = bytes();
    armAt(RepairStep::Check, 1, kAllReads);
    EXPECT_EQ(repair(), kErrUnreachable);
    ASSERT_GE(armedRule, 0);
    EXPECT_GE(share_.callsFailed(armedRule), 1u);
    EXPECT_TRUE(bytes() == before);
    EXPECT_EQ(filesBeside(), QStringList());
}

// The share fails a read while the salvage of a damaged file reads the rows of a table from the
// copy it keeps: the repair fails instead of keeping part of the table, and the file stays as it
// was, with no copy beside it (that such a file is rebuilt without the failure, the tests above
// show). Each read waits as on a network share.
TEST_F(CareOnAShare, AFailedReadDuringTheSalvageFailsTheRepairAndChangesNothing) {
    {
        Database db;
        db.open(path_);
        db.execute("CREATE TABLE Anhang (Kennummer COUNTER, Daten MEMO)");
        Transaction transaction(db);
        for (int i = 0; i < 34; ++i)
            db.execute("INSERT INTO Anhang (Daten) VALUES (?)",
                       {QString(1 << 20, QLatin1Char('a' + i % 26))});
        transaction.commit();
    }
    share_.setDelay(150);
    damage();
    const QByteArray before = bytes();
    armedName = QStringLiteral("*/vesk.mdb.damaged.");
    armAt(RepairStep::Salvage, 2, 1);
    EXPECT_EQ(repair(), kErrUnreachable);
    ASSERT_GE(armedRule, 0);
    EXPECT_GE(share_.callsFailed(armedRule), 1u);
    EXPECT_TRUE(bytes() == before);
    EXPECT_EQ(filesBeside(), QStringList());
}

// The copy of the damaged file that a repair keeps is the only copy of what the salvage can't
// read. A share client that caches writes tells at the sync or the close of a file that its
// writes never arrived: where either fails, the repair fails before it changes the live file,
// and no copy is left.
TEST_F(CareOnAShare, ACopyOfTheDamagedFileThatWasNotWrittenWholeFailsTheRepair) {
    damage();
    const QByteArray before = bytes();
    for (const SimulatedShare::Call call :
         {SimulatedShare::Call::Sync, SimulatedShare::Call::Flush}) {
        SCOPED_TRACE(call == SimulatedShare::Call::Sync ? "sync" : "close");
        const int rule = share_.failCall(call, QStringLiteral("*/vesk.mdb.damaged."), 1);
        EXPECT_EQ(repair(), kErrUnreachable);
        EXPECT_EQ(share_.callsFailed(rule), 1u);
        share_.clearCallRules();
        EXPECT_TRUE(bytes() == before);
        EXPECT_EQ(filesBeside(), QStringList());
    }
}

// A repair whose salvage meets a drop that lasts past the repair's end can remove nothing of
// what it wrote: its copy of the damaged file is no kept copy then, and the next care run beside
// the file (a backup, a compaction, a repair) removes it, so that failed attempts leave no
// copies of the database behind. A repair that ends well keeps its copy as "<file>.damaged".
TEST_F(CareOnAShare, TheCopyOfTheDamagedFileOfAFailedSalvageGoesWithTheNextCareRun) {
    const QString target = share_.path(QStringLiteral("backup.mdb"));
    const QString kept = share_.path(QStringLiteral("vesk2.MDB"));
    struct NextRun {
        const char* name;
        bool onTheDamagedFile;  // else on the file as it was before the damage
        std::function<void()> run;
        QStringList leaves;  // the files it makes
    };
    RepairReport report;
    const NextRun nextRuns[] = {
        {"a backup", false, [&] { backupDatabase(path_, target); }, {"backup.mdb"}},
        {"a compaction",
         false,
         [&] {
             Database exclusive;
             exclusive.open(path_, OpenMode::Exclusive);
             compactDatabase(exclusive, kept);
         },
         {"vesk2.MDB"}},
        {"a repair",
         true,
         [&] {
             Database exclusive;
             exclusive.open(path_, OpenMode::Exclusive);
             report = repairDatabase(exclusive);
         },
         {"vesk.mdb.damaged"}},
    };
    for (const NextRun& next : nextRuns) {
        SCOPED_TRACE(next.name);
        const QByteArray sound = bytes();
        damage();
        const QByteArray damaged = bytes();
        repairThroughADropAt(RepairStep::Salvage);
        EXPECT_NE(filesBeside(), QStringList());  // what the share kept it from removing
        if (!next.onTheDamagedFile) {
            QFile file(share_.backingPath(QStringLiteral("vesk.mdb")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(sound);
        }
        EXPECT_EQ(errorNumber(next.run), 0);
        EXPECT_EQ(filesBeside(next.leaves), QStringList());
        if (next.onTheDamagedFile) {
            EXPECT_EQ(report.keptCopy, path_ + ".damaged");
            EXPECT_TRUE(holds(QStringLiteral("vesk.mdb.damaged"), damaged));
        }
        for (const QString& file : next.leaves)
            QFile::remove(share_.backingPath(file));
    }
}

// Once the salvaged pages are written back, the copy of the damaged file holds the only copy of
// what the salvage could not read: a drop from then on, lasting past the repair's end, fails the
// repair, and the copy stays under its name, also through the next care run.
TEST_F(CareOnAShare, TheCopyOfTheDamagedFileStaysOnceTheFileIsWritten) {
    damage();
    const QByteArray damaged = bytes();
    repairThroughADropAt(RepairStep::Recheck);
    EXPECT_EQ(
        errorNumber([&] { backupDatabase(path_, share_.path(QStringLiteral("backup.mdb"))); }), 0);
    // Beside the copy and the backup only the journal of the write-back stays, ended (its
    // header zeroed) but not removed while the share was down; the next save replaces it.
    EXPECT_EQ(filesBeside({QStringLiteral("vesk.mdb.damaged"), QStringLiteral("backup.mdb"),
                           QStringLiteral("vesk.mdb-journal")}),
              QStringList());
    EXPECT_TRUE(holds(QStringLiteral("vesk.mdb.damaged"), damaged));
    Database repaired;
    repaired.open(path_);
    EXPECT_EQ(repaired.integrityCheck(), QStringList{"ok"});
}

// A repair never replaces the copy of the file that an earlier repair kept (it may be the only
// copy of what that salvage could not read): its own copy takes the first name that no file
// has, in one step that refuses to replace a file, whichever way the share offers one. A name
// whose naming failed (a look at it, the rename) counts as taken; a rename whose answer was
// lost is done where it happened; where the naming fails again and again (the share gone), the
// repair fails before it writes the file, and leaves no copy.
TEST_F(CareOnAShare, ARepairNeverReplacesTheCopyAnEarlierRepairKept) {
    damage();
    ASSERT_EQ(repair(), 0);
    const QString first = QStringLiteral("vesk.mdb.damaged");
    QFile firstFile(share_.backingPath(first));
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    const QByteArray firstCopy = firstFile.readAll();
    using Call = SimulatedShare::Call;
    using Outcome = SimulatedShare::Outcome;
    const struct {
        const char* what;
        bool exclusiveRename;
        Call call;
        QStringList failing;  // the names whose naming fails once
        int count;            // calls failed per name (a look of the program's is two)
        Outcome outcome;
        const char* kept;  // the name the copy takes; none where the repair fails
    } cases[] = {
        {"a look at the kept copy's name failed",
         false,
         Call::Lookup,
         {first},
         2,
         Outcome::NotCarriedOut,
         "vesk.mdb.damaged.2"},
        {"a look at it failed where the share renames exclusively",
         true,
         Call::Lookup,
         {first},
         2,
         Outcome::NotCarriedOut,
         "vesk.mdb.damaged.2"},
        {"the rename over a reservation failed",
         false,
         Call::Rename,
         {first + ".2"},
         1,
         Outcome::NotCarriedOut,
         "vesk.mdb.damaged.3"},
        {"the rename over a reservation done, its answer lost",
         false,
         Call::Rename,
         {first + ".2"},
         1,
         Outcome::CarriedOutAnswerLost,
         "vesk.mdb.damaged.2"},
        {"the exclusive rename failed",
         true,
         Call::Rename,
         {first + ".2"},
         1,
         Outcome::NotCarriedOut,
         "vesk.mdb.damaged.3"},
        {"the exclusive rename done, its answer lost",
         true,
         Call::Rename,
         {first + ".2"},
         1,
         Outcome::CarriedOutAnswerLost,
         "vesk.mdb.damaged.2"},
        {"every free name failed",
         false,
         Call::Lookup,
         {first + ".2", first + ".3", first + ".4"},
         2,
         Outcome::NotCarriedOut,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        share_.offerExclusiveRename(c.exclusiveRename);
        damage();
        const QByteArray damaged = bytes();
        // Armed once the copy of the damaged file is written, as the salvage begins: the names
        // are given after it.
        QList<int> rules;
        atStep(RepairStep::Salvage, [&] {
            for (const QString& name : c.failing)
                rules << share_.failCall(c.call, name, 1, c.count,
                                         SimulatedShare::Then::ShareStaysUp, c.outcome);
        });
        RepairReport report;
        const int error = errorNumber([&] {
            Database exclusive;
            exclusive.open(path_, OpenMode::Exclusive);
            report = repairDatabase(exclusive);
        });
        ASSERT_EQ(rules.size(), c.failing.size());
        for (const int rule : rules)
            EXPECT_EQ(share_.callsFailed(rule), static_cast<quint64>(c.count));
        share_.clearCallRules();
        EXPECT_TRUE(holds(first, firstCopy));
        if (c.kept) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(report.keptCopy, share_.path(QLatin1String(c.kept)));
            EXPECT_TRUE(holds(QLatin1String(c.kept), damaged));
        } else {
            EXPECT_EQ(error, kErrUnreachable);
            EXPECT_TRUE(bytes() == damaged);
        }
        // Nothing else: no reservation, no work file.
        QStringList kept{first, QStringLiteral("vesk.mdb-journal")};
        if (c.kept)
            kept << QLatin1String(c.kept);
        EXPECT_EQ(filesBeside(kept), QStringList());
        if (c.kept)
            QFile::remove(share_.backingPath(QLatin1String(c.kept)));
    }
}

// A region of the file that the disk under the share can't read, while every other call
// answers, is damage: the repair reads around it, cutting short the table it holds, and says
// so; the copy of the file as it was holds what could be read, and the file ends sound. One
// failure over the same region that reads again a moment later is the network: the repair
// fails with its text and changes nothing.
TEST_F(CareOnAShare, ARegionThatCanNeverBeReadIsRepairedAroundAndOneThatReadsAgainIsNot) {
    // A leaf page of the table in the middle of its rows.
    const QList<qint64> leaves = offsetsOf(QStringLiteral("Termine"), QStringLiteral("leaf"));
    ASSERT_GT(leaves.size(), 4);
    const qint64 offset = leaves.at(leaves.size() / 2);
    qint64 rowsOnThePage = 0;
    {
        Database db;
        db.open(path_);
        rowsOnThePage = connectionOf(db)
                            .scalar("SELECT ncell FROM dbstat WHERE pageno = ?",
                                    {SqlValue::fromInteger(offset / Database::kPageSize + 1)})
                            .integer;
    }
    ASSERT_GT(rowsOnThePage, 0);
    const QByteArray before = bytes();

    share_.failReadsOf(QStringLiteral("vesk.mdb"), offset, Database::kPageSize, 1);
    EXPECT_EQ(repair(), kErrUnreachable);
    EXPECT_EQ(share_.badReads(), 1u);
    EXPECT_TRUE(bytes() == before);
    EXPECT_EQ(filesBeside(), QStringList());

    share_.failReadsOf(QStringLiteral("vesk.mdb"), offset, Database::kPageSize);
    RepairReport report;
    {
        Database exclusive;
        exclusive.open(path_, OpenMode::Exclusive);
        report = repairDatabase(exclusive);
    }
    EXPECT_GT(share_.badReads(), 2u);
    ASSERT_EQ(report.damagedTables.size(), 1u);
    EXPECT_EQ(report.damagedTables[0].name, "Termine");
    EXPECT_EQ(report.damagedTables[0].kept, 400 - rowsOnThePage);
    EXPECT_EQ(report.damagedTables[0].lost, rowsOnThePage);
    EXPECT_TRUE(report.unreadableRegions);
    EXPECT_EQ(report.keptCopy, path_ + ".damaged");
    Database repaired;
    repaired.open(path_);
    EXPECT_EQ(repaired.integrityCheck(), QStringList{"ok"});
    EXPECT_EQ(repaired.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(),
              400 - rowsOnThePage);
    QFile copy(share_.backingPath(QStringLiteral("vesk.mdb.damaged")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QByteArray expected = before;
    expected.replace(offset, Database::kPageSize, QByteArray(Database::kPageSize, '\0'));
    EXPECT_TRUE(copy.readAll() == expected);
}

// A repair writes the file only through the journalled write-back of the salvaged pages. A
// page of a region that the disk can't read goes into the journal as the copy of the file holds
// it: what each sector of it held where it could be read, zeros for the others. So where the
// write-back fails (here its sync), the rollback puts back every byte that could be read, also
// where a region was taken for unreadable that reads again later (a server that timed out on
// it while it answered others); and the copy holds what each sector held where it could be read.
// Where it does not fail, the file ends sound with every row.
TEST_F(CareOnAShare, AWriteBackPutsBackEveryByteThatCouldBeReadWhereItFails) {
    // The second sector of the first page of the index, which the rebuilt file holds too.
    constexpr int kSector = 4096;
    QString index;
    {
        Database db;
        db.open(path_);
        index = connectionOf(db)
                    .scalar(
                        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                        "'Termine'")
                    .text;
    }
    const QList<qint64> pages = offsetsOf(index);
    ASSERT_FALSE(pages.isEmpty());
    const qint64 sector = pages.first() + kSector;
    const QByteArray before = bytes();
    const struct {
        const char* what;
        bool readsFromTheCopyOn;  // else it can't be read until it is written
        bool writeBackFails;
    } regions[] = {
        {"a sector that can't be read", false, true},
        {"a sector that the check took for unreadable and that reads again", true, true},
        {"a sector that can't be read, the write-back done", false, false},
    };
    for (const auto& region : regions) {
        SCOPED_TRACE(region.what);
        share_.failReadsOf(QStringLiteral("vesk.mdb"), sector, kSector);
        int rule = -1;
        atStep(RepairStep::Copy, [&] {
            if (region.readsFromTheCopyOn)
                share_.failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
            if (region.writeBackFails)
                rule = share_.failCall(SimulatedShare::Call::Sync, QStringLiteral("vesk.mdb"), 1);
        });
        QByteArray expected = before;
        if (!region.readsFromTheCopyOn)
            expected.replace(sector, kSector, QByteArray(kSector, '\0'));
        if (region.writeBackFails) {
            EXPECT_EQ(repair(), kErrUnreachable);
            ASSERT_GE(rule, 0);
            EXPECT_EQ(share_.callsFailed(rule), 1u);
        } else {
            EXPECT_EQ(repair(), 0);
        }
        share_.clearCallRules();
        share_.failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
        EXPECT_TRUE(holds(QStringLiteral("vesk.mdb.damaged"), expected));
        {
            Database db;  // rolls back what a write-back that failed left
            db.open(path_);
            if (!region.writeBackFails) {
                EXPECT_EQ(db.integrityCheck(), QStringList{"ok"});
                EXPECT_EQ(db.openRecordset("SELECT Count(*) AS n FROM Termine").value("n"),
                          vb::Variant::fromLong(400));
            }
        }
        if (region.writeBackFails) {
            EXPECT_TRUE(bytes() == expected);
        }
        // As it was, for the next region.
        QFile::remove(share_.backingPath(QStringLiteral("vesk.mdb.damaged")));
        QFile file(share_.backingPath(QStringLiteral("vesk.mdb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
}

// The share drops while a backup, a compaction or a repair writes its work file: what it
// could not remove then is removed by the next backup (by the next repair, of the damaged
// file), also the marker of the backup.
TEST_F(CareOnAShare, WhatACopyLeftWhenTheShareDroppedGoesWithTheNextOne) {
    const QString target = share_.path(QStringLiteral("backup.mdb"));
    const QString kept = share_.path(QStringLiteral("vesk2.MDB"));
    const QStringList copies = {QStringLiteral("backup.mdb"), QStringLiteral("vesk2.MDB"),
                                QStringLiteral("vesk.mdb.damaged"),
                                QStringLiteral("vesk.mdb.damaged.2")};
    const auto backup = [&] { backupDatabase(path_, target); };
    const auto repairDamaged = [&] {
        Database exclusive;
        exclusive.open(path_, OpenMode::Exclusive);
        repairDatabase(exclusive);
    };
    struct Drop {
        const char* during;
        const char* workFiles;  // the names of its work files hold this
        std::function<void()> run;
        std::function<void()> next;
    };
    const Drop drops[] = {
        {"a backup", "*/backup.mdb.", backup, backup},
        {"a compaction", "*/vesk2.MDB.",
         [&] {
             Database exclusive;
             exclusive.open(path_, OpenMode::Exclusive);
             compactDatabase(exclusive, kept);
         },
         backup},
        {"a repair", "*/vesk.mdb.",
         [&] {
             damage();
             repairDamaged();
         },
         repairDamaged},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.during);
        const int rule = share_.failCall(SimulatedShare::Call::Write, drop.workFiles, 2, 1,
                                         SimulatedShare::Then::ShareDrops);
        EXPECT_NE(errorNumber(drop.run), 0);
        EXPECT_EQ(share_.callsFailed(rule), 1u);
        share_.fail(SimulatedShare::Fail::Off);
        share_.clearCallRules();
        EXPECT_NE(filesBeside(copies), QStringList());
        EXPECT_EQ(errorNumber(drop.next), 0);
        EXPECT_EQ(filesBeside(copies), QStringList());
    }
}

// A repair that the share fails at its end leaves files beside the database: its journal, ended
// (its header zeroed) but not deleted, or never written to (the share dropped as it wrote the
// journal's first bytes), and an empty kept copy (the name reserved for the copy, which the
// share dropped as the copy was to take it). A backup, which does not hold the file alone,
// leaves them; the next compaction or repair, which does, removes them once SQLite has opened
// the file, also one that fails before it writes the file, and only them: a kept copy that
// holds the damaged file stays.
TEST_F(CareOnAShare, WhatARepairLeftGoesWithTheNextCompactionOrRepair) {
    using Call = SimulatedShare::Call;
    using Then = SimulatedShare::Then;
    const QString journal = QStringLiteral("vesk.mdb-journal");
    const QString keptCopy = QStringLiteral("vesk.mdb.damaged");
    const struct {
        const char* what;
        Call call;
        const QString& file;
        int nth;
        Then then;
        bool repaired;        // else the repair fails
        const QString& left;  // what it leaves
        bool empty;           // else it holds the journal, its header zeroed
    } leftovers[] = {
        {"the journal's deletion failed", Call::Unlink, journal, 1, Then::ShareStaysUp, true,
         journal, false},
        {"the share dropped at the journal's first write", Call::Write, journal, 1,
         Then::ShareDrops, false, journal, true},
        // The first rename is the exclusive one, which the share refuses; the second is the one
        // over the name reserved for the copy.
        {"the share dropped as the kept copy took its reserved name", Call::Rename, keptCopy, 2,
         Then::ShareDrops, false, keptCopy, true},
    };
    const auto compact = [&] {
        Database exclusive;
        exclusive.open(path_, OpenMode::Exclusive);
        compactDatabase(exclusive, share_.path(QStringLiteral("vesk2.MDB")));
    };
    const struct {
        const char* name;
        std::function<int()> run;  // its error
        int error;
        QStringList leaves;  // the files it makes
    } nextRuns[] = {
        {"a compaction", [&] { return errorNumber(compact); }, 0, {QStringLiteral("vesk2.MDB")}},
        {"a repair", [&] { return repair(); }, 0, {}},
        // Runs that fail before they write the file.
        {"a compaction whose copy of the file fails",
         [&] {
             share_.failCall(Call::Write, QStringLiteral("*/vesk2.MDB."), 1);
             return errorNumber(compact);
         },
         kErrUnreachable,
         {}},
        {"a repair whose check fails",
         [&] {
             armAt(RepairStep::Check, 1, kAllReads);
             return repair();
         },
         kErrUnreachable,
         {}},
    };
    const QByteArray sound = bytes();
    const auto writeSound = [&] {
        QFile file(share_.backingPath(QStringLiteral("vesk.mdb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sound);
    };
    const QString backup = share_.path(QStringLiteral("backup.mdb"));
    for (const auto& leftover : leftovers) {
        for (const auto& next : nextRuns) {
            SCOPED_TRACE(std::string(leftover.what) + ", then " + next.name);
            writeSound();
            damage();
            const int rule =
                share_.failCall(leftover.call, leftover.file, leftover.nth, 1, leftover.then);
            EXPECT_EQ(repair() == 0, leftover.repaired);
            EXPECT_EQ(share_.callsFailed(rule), 1u);
            share_.fail(SimulatedShare::Fail::Off);
            share_.clearCallRules();
            // The copy of the damaged file, where it took its name whole.
            const bool copyKept = QFileInfo(share_.backingPath(keptCopy)).size() > 0;
            QStringList kept;
            if (copyKept)
                kept << keptCopy;
            ASSERT_TRUE(QFile::exists(share_.backingPath(leftover.left)));
            QFile left(share_.backingPath(leftover.left));
            ASSERT_TRUE(left.open(QIODevice::ReadOnly));
            const QByteArray header = left.read(28);
            EXPECT_EQ(header.isEmpty(), leftover.empty);
            EXPECT_EQ(header.count('\0'), header.size());
            left.close();
            // Sound again, as after a repair that ended well.
            writeSound();
            EXPECT_EQ(errorNumber([&] { backupDatabase(path_, backup); }), 0);
            EXPECT_TRUE(QFile::exists(share_.backingPath(leftover.left)));
            QFile::remove(share_.backingPath(QStringLiteral("backup.mdb")));

            EXPECT_EQ(next.run(), next.error);
            setRepairHook(nullptr);
            share_.clearCallRules();
            EXPECT_EQ(filesBeside(next.leaves), kept);
            {
                Database db;
                db.open(path_);
                EXPECT_EQ(db.integrityCheck(), QStringList{"ok"});
                EXPECT_EQ(db.openRecordset("SELECT Count(*) AS n FROM Termine").value("n"),
                          vb::Variant::fromLong(400));
            }
            for (const QString& file : next.leaves + kept)
                QFile::remove(share_.backingPath(file));
        }
    }
}

// --- another workstation during a repair ---------------------------------------------------

// The other workstation is this test program run again with this variable set.
constexpr const char* kRepairedPathVariable = "VESK_TEST_REPAIRED_DATABASE";
constexpr const char* kOutcomePrefix = "save outcome: ";

// Runs only as the other workstation of RepairElsewhere: tries to save a colour and
// prints the error number it met (0 when it saved).
TEST(RepairWorkstationProcess, TriesToSave) {
    const QString path = qEnvironmentVariable(kRepairedPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of RepairElsewhere";
    Database::setBusyTimeout(300);
    const int number = errorNumber([&] {
        Database db;
        db.open(path);
        db.execute("INSERT INTO Farben (Kennummer, Name) VALUES (99, 'fremd')");
    });
    std::printf("%s%d\n", kOutcomePrefix, number);
    std::fflush(stdout);
}

// The error number another workstation meets when it tries to save in the file at `path`.
int saveElsewhere(const QString& path) {
    TestProcess other(QStringLiteral("RepairWorkstationProcess.TriesToSave"));
    other.setVariable(kRepairedPathVariable, path);
    other.setChannelMode(QProcess::ForwardedErrorChannel);
    EXPECT_TRUE(other.start());
    EXPECT_TRUE(other.passes(30000));
    for (const QByteArray& line : other.process().readAllStandardOutput().split('\n'))
        if (line.startsWith(kOutcomePrefix))
            return line.mid(int(qstrlen(kOutcomePrefix))).toInt();
    return -1;
}

// While the connection that repaired a damaged file is open, no other workstation writes:
// its lock on the file lasts from the repair's start to the connection's close.
void repairWhileAnotherTries(const QString& path) {
    Database::create(path);
    {
        Database db;
        db.open(path);
        db.execute("CREATE TABLE Farben (Kennummer LONG, Name TEXT(20))");
        db.execute("CREATE TABLE Termine (Kennummer COUNTER, Info MEMO)");
        Transaction transaction(db);
        for (int i = 1; i <= 3; ++i)
            db.execute("INSERT INTO Farben (Kennummer, Name) VALUES (?, 'Farbe')", {i});
        for (int i = 0; i < 200; ++i)
            db.execute("INSERT INTO Termine (Info) VALUES (?)", {QString(500, QLatin1Char('a'))});
        transaction.commit();
    }
    QByteArray damaged;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(file.size() - Database::kPageSize);
        file.write(QByteArray(Database::kPageSize, '\x5A'));
        file.seek(0);
        damaged = file.readAll();
    }
    Database exclusive;
    exclusive.open(path, OpenMode::Exclusive);
    repairDatabase(exclusive);
    const int elsewhere = saveElsewhere(path);
    EXPECT_TRUE(DbError(elsewhere).isLocked()) << elsewhere;
    exclusive.close();
    EXPECT_EQ(descriptorsOpenOn(path), 0);
    QFile kept(path + QStringLiteral(".damaged"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == damaged);
    Database db;
    db.open(path);
    EXPECT_EQ(db.integrityCheck(), QStringList{"ok"});
    EXPECT_EQ(db.openRecordset("SELECT Count(*) AS n FROM Farben").value("n").toDouble(), 3);
}

TEST(RepairElsewhere, WaitsForTheRepairingConnectionInALocalFolder) {
    QTemporaryDir dir{temporaryFolderTemplate()};
    repairWhileAnotherTries(dir.filePath(QStringLiteral("vesk.mdb")));
}

TEST(RepairElsewhere, WaitsForTheRepairingConnectionOnAShare) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    repairWhileAnotherTries(share.path(QStringLiteral("vesk.mdb")));
}

}  // namespace
}  // namespace db::testing
