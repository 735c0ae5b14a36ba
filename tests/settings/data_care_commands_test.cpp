#include "settings/data_care_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/new_database.h"
#include "core/preferences.h"
#include "core/program_end.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/shutdown_request.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/maintenance.h"
#include "platform/vb/conversions.h"
#include "platform/vb/format.h"
#include "settings/database_care.h"
#include "settings/lost_rows_file.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"

namespace {

// The program with its database open and this workstation ("HERE") logged in, the
// program's end counted instead of run.
class DataCareCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        openProgram(dir_.filePath("vesk.mdb"));
    }
    void openProgram(const QString& path) {
        core::setTextLanguage(QStringLiteral("EN"));
        core::InitGlobalTexts();
        core::setDateFormatFromSample(QStringLiteral("22.11.3333"));
        core::setProcessEnd([this] { ++ends_; });
        path_ = path;
        core::CreateNewDatabase(path_, {});
        core::gDBPath = path_;
        ASSERT_TRUE(core::gDB_Open(path_, true));
        core::gStationName = QStringLiteral("HERE");
        core::gStationId = core::GetStationPreferences(core::gStationName);
        core::LoadPreferences();
    }
    void TearDown() override {
        core::resetProgramEnd();
        core::ResetDbConnectionState();
        core::resetProgramPreferences();
        core::resetProgramState();
        core::resetShutdownRequest();
        core::resetAdminLock();
        core::gStationName.clear();
        core::resetTexts();
    }
    vb::Variant preference(const QString& name, int type) {
        core::gDB_Open(path_, true);
        return core::GetPreference(name, type, vb::Variant());
    }
    void loginOther() {
        core::gDB.execute("INSERT INTO Stations (MachineName, LoginDate) VALUES ('OTHER', Now())");
    }

    QTemporaryDir dir_;
    QString path_;
    int ends_ = 0;
};

TEST_F(DataCareCommandsTest, DefragmentingIsRefusedWhileOthersWorkAndKeepsTheCopyItRecords) {
    loginOther();
    {
        // A workstation marked logged in that never took a login's lock may still work: the
        // user is asked, and answers that it does.
        PromptScript prompts;
        prompts.expectMessage("Do you want to defragment the database", ui::vbOK);
        prompts.expectMessage("The workstation \"OTHER\" is logged in", ui::vbNo);
        prompts.expectMessage("while other workstations are logged in: OTHER");
        EXPECT_EQ(settings::DefragDatabaseCommand(path_), 0);
    }
    EXPECT_TRUE(core::gDBIsOpen);  // nothing was closed
    core::gDB.execute("UPDATE Stations SET LoginDate = Null WHERE MachineName = 'OTHER'");
    for (int run = 0; run < 2; ++run) {
        PromptScript prompts;
        prompts.expectMessage("Do you want to defragment the database", ui::vbOK);
        prompts.expectMessage(
            PromptScript::exactly("The database \"" + path_ + "\" was defragmented successfully."));
        EXPECT_GT(settings::DefragDatabaseCommand(path_), 0);
    }
    EXPECT_TRUE(core::gDBIsOpen);
    EXPECT_GT(vb::CDbl(preference("LastDefragDate", 8)), 0);
    EXPECT_EQ(preference("DefragKeptCopy", 10).toString(), settings::DefragKeptCopyName(path_));
    EXPECT_TRUE(QFile::exists(settings::DefragKeptCopyName(path_)));
    PromptScript cancelled;
    cancelled.expectMessage("Do you want to defragment the database", ui::vbCancel);
    EXPECT_EQ(settings::DefragDatabaseCommand(path_), 0);
}

TEST_F(DataCareCommandsTest, ABackupIsRecordedOnlyWhenTheCopyIsComplete) {
    const QString good = dir_.filePath("save/vesk_Backup.MDB");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("save"));
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to back up the database", ui::vbOK);
        prompts.expectSaveFile("Path to database backup file", dir_.filePath("./vesk.mdb"));
        prompts.expectMessage("Backup source and target identical :");
        EXPECT_EQ(settings::BackupDatabaseCommand(false).date, 0);
    }
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to back up the database", ui::vbOK);
        prompts.expectSaveFile("Path to database backup file", dir_.filePath("gone/x.MDB"));
        prompts.expectMessage("The backup to \"" + dir_.filePath("gone/x.MDB") + "\" failed");
        EXPECT_EQ(settings::BackupDatabaseCommand(false).date, 0);
    }
    EXPECT_EQ(vb::CDbl(preference("LastBackupSavedDate", 8)), 0);
    EXPECT_EQ(preference("BackupPath", 10).toString(), "");
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to back up the database", ui::vbOK);
        prompts.expectSaveFile("Path to database backup file", good);
        prompts.expectMessage("The database was backed up successfully to \"" + good + "\".");
        const settings::BackupDone done = settings::BackupDatabaseCommand(true);
        EXPECT_GT(done.date, 0);
        EXPECT_EQ(done.target, good);
    }
    EXPECT_TRUE(core::gDBIsOpen);
    EXPECT_EQ(preference("BackupPath", 10).toString(), good);
    EXPECT_GT(vb::CDbl(preference("LastBackupSavedDate", 8)), 0);
    EXPECT_EQ(preference("LastBackupSavedOnStation", 10).toString(), "HERE");
}

TEST_F(DataCareCommandsTest, TheQuestionNamesTheWeekTheDeletionSpares) {
    core::gCopyMusterDatum = 45292;  // the stored week differs from the box's
    PromptScript prompts;
    prompts.expectMessage("(The master week 02.12.2024 will be kept.)", ui::vbCancel);
    EXPECT_FALSE(settings::DeleteOldTermineCommand("3", "02.12.2024"));
}

TEST_F(DataCareCommandsTest, ShuttingDownAllNeedsTheAdministrator) {
    core::gAdminPW = core::EncodeAdminPW("secret");
    {
        PromptScript prompts;
        prompts.expectPassword("", "wrong");
        prompts.expectMessage("");
        EXPECT_FALSE(settings::ShutdownAllCommand(true));
    }
    EXPECT_FALSE(core::ReadShutdownRequest(core::gDB).pending);
    {
        PromptScript prompts;
        prompts.expectPassword("", "secret");
        prompts.expectMessage("on all workstations automatically?", ui::vbOK);
        settings::ShutdownAllCommand(true);
    }
    EXPECT_EQ(ends_, 1);
    ASSERT_TRUE(core::gDB_Open(path_, true));
    const core::ShutdownRequest request = core::ReadShutdownRequest(core::gDB);
    EXPECT_TRUE(request.pending);
    EXPECT_TRUE(request.askedBy.startsWith("HERE / "));
}

// A repair report counts one record in the singular in every language. Where the repair could
// not reach every part of a table (the root page of its tree is damaged, and so is its index,
// so that no leaf below the root can be told from a freed page), the report says so and names the
// kept file as where records of it may still be, and never that every record that could be read
// was saved.
TEST_F(DataCareCommandsTest, ARepairReportCountsOneRecordAndTellsWhatItCouldNotReach) {
    // A page of the tree of a table in the file: "/" its root, "/001/" its second child.
    const auto pageOf = [](const char* table, const char* place) {
        db::Statement page(db::connectionOf(core::gDB),
                           "SELECT pageno FROM dbstat WHERE name = ? AND path = ?");
        page.bind(1, db::SqlValue::fromText(QLatin1String(table)));
        page.bind(2, db::SqlValue::fromText(QLatin1String(place)));
        return page.step() ? page.column(0).integer : 0;
    };
    struct Told {
        const char* language;
        const char* oneLost;
        const char* unreached;
        const char* everyRecordSaved;
    };
    const Told told[] = {
        {"EN", "Table \"Notizen\": 1 record saved, 1 record lost.",
         "Table \"Memos\": 0 records saved; how many records were lost could not be counted. "
         "Not every part of it could be reached: records of it may still be in the kept file.",
         "every record that could be read was saved"},
        {"DE", "Tabelle \"Notizen\": 1 Datensatz gerettet, 1 Datensatz verloren.",
         "Tabelle \"Memos\": 0 Datensätze gerettet; wie viele Datensätze verloren sind, ließ sich "
         "nicht zählen. Nicht jeder Teil davon ließ sich erreichen: Datensätze daraus können noch "
         "in der aufbewahrten Datei stehen.",
         "jeder Datensatz, der gelesen werden konnte, wurde gerettet"},
        {"SP", "Tabla \"Notizen\": 1 registro recuperado, 1 registro perdido.",
         "Tabla \"Memos\": 0 registros recuperados; no se ha podido contar cuántos registros se "
         "han perdido. No se ha podido llegar a todas sus partes: puede haber registros suyos en "
         "el archivo conservado.",
         "se han recuperado todos los registros que se podían leer"},
    };
    int run = 0;
    for (const Told& expected : told) {
        SCOPED_TRACE(expected.language);
        core::setTextLanguage(QLatin1String(expected.language));
        // Two notes, each on a leaf of its own, counted by an index; free texts on some leaves.
        if (run > 0)
            core::gDB.execute("DROP TABLE Notizen");
        core::gDB.execute("CREATE TABLE Notizen (Kennummer COUNTER, Kurz TEXT(10), Notiz MEMO)");
        core::gDB.execute("CREATE INDEX NotizKurz ON Notizen (Kurz)");
        core::gDB.execute("DELETE FROM Memos");
        for (int i = 1; i <= 2; ++i)
            core::gDB.execute("INSERT INTO Notizen (Kurz, Notiz) VALUES (?, ?)",
                              {QStringLiteral("N%1").arg(i), QString(9000, QLatin1Char('n'))});
        for (int i = 1; i <= 40; ++i)
            core::gDB.execute("INSERT INTO Memos (Kennummer, Notizen) VALUES (?, ?)",
                              {i, QString(1000, QLatin1Char('m'))});
        // A long note written and deleted again: its pages go on the free list.
        core::gDB.execute("INSERT INTO Memos (Kennummer, Notizen) VALUES (99, ?)",
                          {QString(100000, QLatin1Char('x'))});
        core::gDB.execute("DELETE FROM Memos WHERE Kennummer = 99");
        const qint64 secondNote = pageOf("Notizen", "/001/");
        const qint64 memosRoot = pageOf("Memos", "/");
        const qint64 memosIndex = pageOf("Memos.PrimaryKey", "/");

        ASSERT_GT(secondNote, 0);
        ASSERT_GT(pageOf("Memos", "/000/"), 0);  // the root is an interior page
        {
            QFile file(path_);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(32);
            const QByteArray trunk = file.read(4);
            const qint64 firstTrunk = qint64(quint8(trunk[0])) << 24 | quint8(trunk[1]) << 16 |
                                      quint8(trunk[2]) << 8 | quint8(trunk[3]);
            ASSERT_GT(firstTrunk, 0);
            for (const qint64 page : {secondNote, memosRoot, memosIndex, firstTrunk}) {
                file.seek((page - 1) * db::Database::kPageSize);
                file.write(QByteArray(db::Database::kPageSize, '\x5A'));
            }
        }
        const QString kept = path_ + QStringLiteral(".damaged") +
                             (run > 0 ? QStringLiteral(".%1").arg(run + 1) : QString());
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), path_}), ui::vbOK);
        prompts.expectMessage(core::LoadText(531, {QStringLiteral("%s"), path_}));
        EXPECT_GT(settings::RepairDatabaseCommand(path_), 0);
        const QString text = prompts.shown().back().text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected.oneLost))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected.unreached))) << text.toStdString();
        EXPECT_TRUE(text.contains("\"" + kept + "\"")) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(expected.everyRecordSaved)));
        EXPECT_TRUE(QFile::exists(kept));
        ++run;
    }
}

// A repair that lost appointments lists each of them, as the damaged file's indexes still hold
// it, in a text file beside the kept copy, headed and worded in the user's language: its day,
// time, resource, person and note, so that it can be booked again. The box names the file and
// how many it lists.
TEST_F(DataCareCommandsTest, ARepairListsEachAppointmentItLostBesideTheKeptCopy) {
    core::gDB.execute(
        "INSERT INTO Patienten (Nachname, Vorname, Strasse) VALUES ('Berger', 'Anna', 'Weg 1')");
    const qint64 person =
        db::connectionOf(core::gDB).scalar("SELECT max(Kennummer) FROM Patienten").integer;
    const QString resource =
        db::connectionOf(core::gDB).scalar("SELECT Name FROM DocRooms WHERE Kennummer = 1").text;
    ASSERT_FALSE(resource.isEmpty());
    const double minute = 1.0 / 1440;
    for (int i = 0; i < 400; ++i)
        core::gDB.execute(
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Info, "
            "Status_Id) VALUES (?, ?, ?, 'D1;', ?, 1)",
            {vb::Variant::fromDate(46000 + i / 20 + 8.0 / 24 + (i % 20) * 20 * minute),
             vb::Variant::fromDate(46000 + i / 20 + 8.0 / 24 + (i % 20 + 1) * 20 * minute),
             vb::Variant::fromLong(qint32(person)),
             QStringLiteral("Kontrolle %1 ").arg(i) + QString(100, QLatin1Char('k'))});
    std::map<qint64, std::pair<double, QString>> booked;
    {
        db::Statement rows(db::connectionOf(core::gDB),
                           "SELECT Kennummer, Datum_Beginn, Info FROM Termine");
        while (rows.step())
            booked[rows.column(0).integer] = {rows.column(1).real, rows.column(2).text};
    }
    std::vector<qint64> pages;
    {
        db::Statement leaves(db::connectionOf(core::gDB),
                             "SELECT pageno FROM dbstat WHERE name = 'Termine' AND pagetype = "
                             "'leaf' ORDER BY path");
        while (leaves.step())
            pages.push_back(leaves.column(0).integer);
    }
    ASSERT_GE(pages.size(), 3u);
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek((pages[pages.size() / 2] - 1) * db::Database::kPageSize);
        file.write(QByteArray(db::Database::kPageSize, '\x5A'));
    }
    core::setTextLanguage(QStringLiteral("DE"));
    // The repair shows how far it has come, in a window of its own that takes no input.
    QList<int> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(window);
                progress && progress->isVisible() && progress->objectName() == "WorkProgress" &&
                progress->windowTitle() == core::LoadText(532) &&
                (shown.isEmpty() || shown.back() != progress->value()))
                shown << progress->value();
    });
    watch.start(0);
    PromptScript prompts;
    prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), path_}), ui::vbOK);
    prompts.expectMessage(core::LoadText(531, {QStringLiteral("%s"), path_}));
    EXPECT_GT(settings::RepairDatabaseCommand(path_), 0);
    watch.stop();
    const QString text = prompts.shown().back().text;
    ASSERT_GE(shown.size(), 3);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GE(shown.back(), 90);

    std::set<qint64> lost;
    for (const auto& [id, row] : booked)
        if (db::connectionOf(core::gDB)
                .scalar("SELECT count(*) FROM Termine WHERE Kennummer = ?",
                        {db::SqlValue::fromInteger(id)})
                .integer == 0)
            lost.insert(id);
    ASSERT_FALSE(lost.empty());
    const QString list = settings::LostRowsFileName(path_ + QStringLiteral(".damaged"));
    EXPECT_TRUE(text.contains(QStringLiteral("\"%1\"").arg(list))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("%1 Termine.").arg(lost.size())))
        << text.toStdString();
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(lost.size()) + 1);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Art\tNr.\tDatum\tZeit\t")))
        << lines.front().toStdString();
    for (const qint64 id : lost) {
        const auto& [begin, note] = booked.at(id);
        const QStringList line = lines.filter(note).value(0).split(QLatin1Char('\t'));
        ASSERT_EQ(line.size(), 11) << note.toStdString();
        EXPECT_EQ(line[0], QStringLiteral("Termin"));
        EXPECT_EQ(line[2], vb::Format(vb::Variant::fromDate(begin), core::gDateFormat));
        EXPECT_TRUE(
            line[3].startsWith(vb::Format(vb::Variant::fromDate(begin), core::gTimeFormat)));
        EXPECT_EQ(line[4], resource);
        EXPECT_EQ(line[5], QStringLiteral("Berger, Anna"));
        EXPECT_EQ(line[8], note);
        EXPECT_EQ(line[9], QString());  // every field read
    }
}

// A repair of a file whose schema is damaged names what it kept of it: where its leaves were
// found whole, that every record of it was kept; where one was lost, the rows of tables alike that
// it kept in tables of their own, with the tables whose rows they could be. Where SQLite can't
// open the file, the list of the logins can't be read: the repair asks once for every other
// workstation.
TEST_F(DataCareCommandsTest, ARepairNamesWhatItKeptOfADamagedSchema) {
    // The leaf of the schema that names a table.
    const auto schemaLeafNaming = [this](const QByteArray& table) {
        db::Statement leaves(db::connectionOf(core::gDB),
                             "SELECT pageno FROM dbstat WHERE name = 'sqlite_schema' AND pagetype "
                             "= 'leaf'");
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        while (leaves.step()) {
            const qint64 page = leaves.column(0).integer;
            file.seek((page - 1) * db::Database::kPageSize);
            if (file.read(db::Database::kPageSize).contains("CREATE TABLE \"" + table + "\""))
                return page;
        }
        return qint64(0);
    };
    struct Round {
        const char* damage;
        bool leaf;  // else the header's sector
        QString told;
    };
    const Round rounds[] = {
        {"the header's sector", false,
         QStringLiteral("Table \"sqlite_master\": %1 records saved; every record of it was kept.")},
        {"a leaf of the schema", true,
         QStringLiteral(" records saved whose table the repair could not tell; they read as "
                        "records of: Farben, AdrCategories, ")},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.damage);
        const qint64 leaf = schemaLeafNaming("AdrCategories");
        ASSERT_GT(leaf, 1);
        const qint64 at = round.leaf ? (leaf - 1) * db::Database::kPageSize : 0;
        const int length = round.leaf ? db::Database::kPageSize : 512;
        const qint64 schemaRows = db::connectionOf(core::gDB)
                                      .scalar(
                                          "SELECT count(*) FROM sqlite_master WHERE sql IS "
                                          "NOT NULL")
                                      .integer;
        {
            QFile file(path_);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(at);
            QRandomGenerator garbage(7);
            QByteArray bytes(length, '\0');
            for (char& byte : bytes)
                byte = round.leaf ? static_cast<char>(garbage.bounded(256)) : '\0';
            file.write(bytes);
        }
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), path_}), ui::vbOK);
        prompts.expectMessage(core::LoadText(4364, {QStringLiteral("%s1"), path_,
                                                    QStringLiteral("%s2"), core::LoadText(4366)}),
                              ui::vbYes);
        prompts.expectMessage(core::LoadText(531, {QStringLiteral("%s"), path_}));
        settings::RepairDatabaseCommand(path_);
        const QString text = prompts.shown().back().text;
        EXPECT_TRUE(text.contains(
            round.told.contains(QStringLiteral("%1")) ? round.told.arg(schemaRows) : round.told))
            << text.toStdString();
        ASSERT_TRUE(core::gDBOpenOK);
    }
}

// The same with the database on the simulated share.
class DataCareCommandsOnAShare : public DataCareCommandsTest {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        openProgram(share_->path(QStringLiteral("vesk.mdb")));
    }
    void TearDown() override {
        db::setRepairHook(nullptr);
        if (share_)
            DataCareCommandsTest::TearDown();
    }
    int persons() {
        return static_cast<int>(
            vb::CDbl(core::gDB.openRecordset("SELECT Count(*) AS n FROM Patienten").value("n")));
    }

    // 800 appointments over several pages of the table and of its index of texts.
    void bookAppointments() {
        db::Transaction transaction(core::gDB);
        core::gDB.execute("DELETE FROM Termine");
        for (int i = 0; i < 800; ++i)
            core::gDB.execute("INSERT INTO Termine (Info) VALUES (?)",
                              {QString(250, QLatin1Char('a' + i % 26))});
        transaction.commit();
    }

    // 800 appointments, and every read of one of their pages failing, as a disk under the
    // share that failed there: a repair rebuilds the file around it. The appointments on that
    // page in *onThePage.
    void failEveryReadOfAnAppointmentPage(int* onThePage = nullptr) {
        bookAppointments();
        QList<std::pair<qint64, int>> leaves;
        {
            db::Statement pages(db::connectionOf(core::gDB),
                                "SELECT pageno, ncell FROM dbstat WHERE name = 'Termine' AND "
                                "pagetype = 'leaf' ORDER BY pageno");
            while (pages.step())
                leaves << std::pair(pages.column(0).integer, int(pages.column(1).integer));
        }
        ASSERT_GT(leaves.size(), 4);
        const auto [page, rows] = leaves.at(leaves.size() / 2);
        share_->failReadsOf(QStringLiteral("vesk.mdb"), (page - 1) * db::Database::kPageSize,
                            db::Database::kPageSize);
        if (onThePage)
            *onThePage = rows;
    }

    std::unique_ptr<SimulatedShare> share_;
};

// A read of the logins that the share fails is no "nobody else": defragmenting is refused with
// the network folder's text before anything is deleted or closed.
TEST_F(DataCareCommandsOnAShare, LoginsThatCantBeReadRefuseDefragmentingBeforeItDeletes) {
    loginOther();
    core::gDB.execute("INSERT INTO Patienten (Nachname) VALUES (Null)");  // deleted first
    const int before = persons();
    share_->failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), 1);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to defragment the database", ui::vbOK);
        prompts.expectMessage("can't be reached at the moment");
        EXPECT_EQ(settings::DefragDatabaseCommand(path_), 0);
    }
    share_->clearCallRules();
    EXPECT_TRUE(core::gDBIsOpen);
    EXPECT_EQ(persons(), before);
    EXPECT_FALSE(QFile::exists(settings::DefragKeptCopyName(path_)));
}

// One call of the share that fails as the appointments marked for purging are deleted before a
// compaction fails the command, told: it never says "defragmented successfully" over a file
// that still holds them. The next compaction purges them.
TEST_F(DataCareCommandsOnAShare, AFailedPurgeFailsTheCompactionTold) {
    core::gDB.execute(
        "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Anwesend) VALUES "
        "(#06/02/2027 10:00#, #06/02/2027 10:30#, 254)");
    core::SavePreference(QStringLiteral("DefragKeptCopy"), QString(), 10);  // read, not written
    auto marked = [] {
        return static_cast<int>(vb::CDbl(
            core::gDB.openRecordset("SELECT Count(*) AS n FROM Termine WHERE Anwesend = 254")
                .value("n")));
    };
    const int rule =
        share_->failCall(SimulatedShare::Call::Create, QStringLiteral("vesk.mdb-journal"), 1);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to defragment the database", ui::vbOK);
        prompts.expectMessage(core::LoadText(4023, {QStringLiteral("%s"), path_}));
        EXPECT_EQ(settings::DefragDatabaseCommand(path_), 0);
        EXPECT_EQ(prompts.shown().back().title, "Error 3040 while defragmenting the database");
        EXPECT_TRUE(prompts.shown().back().text.contains("can't be reached at the moment"));
    }
    share_->clearCallRules();
    EXPECT_EQ(share_->callsFailed(rule), 1u);
    EXPECT_TRUE(core::gDBIsOpen);
    EXPECT_EQ(marked(), 1);
    EXPECT_FALSE(QFile::exists(settings::DefragKeptCopyName(path_)));
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to defragment the database", ui::vbOK);
        prompts.expectMessage("was defragmented successfully");
        EXPECT_GT(settings::DefragDatabaseCommand(path_), 0);
    }
    EXPECT_EQ(marked(), 0);
}

// On a workstation that keeps the database closed, the open with which the compaction begins
// fails (the share fails it once): the open's box says why, and the purge of the appointments
// marked for deletion could not run, which is told in the user's language, with no words of the
// database engine that no engine said; nothing is compacted, the marked appointments stay for
// the next compaction, and "defragmented successfully" is never said.
TEST_F(DataCareCommandsOnAShare, APurgeThatCouldNotRunOnAKeepClosedWorkstationIsTold) {
    core::gDB.execute(
        "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Anwesend) VALUES "
        "(#06/02/2027 10:00#, #06/02/2027 10:30#, 254)");
    core::gDB_keep_closed = true;
    core::gDB_Close_Temp();  // as after a view's refresh
    core::setTextLanguage(QStringLiteral("DE"));
    const int rule = share_->failCall(SimulatedShare::Call::Open, QStringLiteral("vesk.mdb"), 1);
    {
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(535, {QStringLiteral("%s"), path_}), ui::vbOK);
        prompts.expectMessage(core::LoadText(523, {QStringLiteral("%s"), path_}));
        prompts.expectMessage(
            PromptScript::exactly(core::LoadText(4023, {QStringLiteral("%s"), path_})));
        EXPECT_EQ(settings::DefragDatabaseCommand(path_), 0);
        EXPECT_EQ(prompts.shown().back().icon, ui::vbCritical);
    }
    share_->clearCallRules();
    EXPECT_EQ(share_->callsFailed(rule), 1u);
    EXPECT_FALSE(QFile::exists(settings::DefragKeptCopyName(path_)));
    ASSERT_TRUE(core::gDB_Open_Temp());
    EXPECT_EQ(vb::CDbl(core::gDB
                           .openRecordset("SELECT Count(*) AS n FROM Termine WHERE Anwesend "
                                          "= 254")
                           .value("n")),
              1);
}

// A repair that meets a region of the file that the disk under the share can't read, while
// the share answers everything else, repairs around it and says in the user's language how many
// records of which table it saved and lost, where the file as it was is kept, where the lost
// appointments are listed, and that the disk failed, not the network.
TEST_F(DataCareCommandsOnAShare, ARepairAroundARegionThatCantBeReadSaysWhatItLostAndWhy) {
    int run = 0;
    for (const char* language : {"EN", "DE", "SP"}) {
        SCOPED_TRACE(language);
        core::setTextLanguage(QLatin1String(language));
        int lost = 0;
        ASSERT_NO_FATAL_FAILURE(failEveryReadOfAnAppointmentPage(&lost));
        ASSERT_GT(lost, 0);
        const QString kept = path_ + QStringLiteral(".damaged") +
                             (run > 0 ? QStringLiteral(".%1").arg(run + 1) : "");
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), path_}), ui::vbOK);
        prompts.expectMessage(PromptScript::exactly(
            core::LoadText(531, {QStringLiteral("%s"), path_}) + QStringLiteral("\r\n\r\n") +
            core::LoadText(
                4021,
                {QStringLiteral("%s1"),
                 core::LoadText(
                     4220,
                     {QStringLiteral("%s1"), "Termine", QStringLiteral("%s2"),
                      core::LoadText(4222, {QStringLiteral("%s"), QString::number(800 - lost)}),
                      QStringLiteral("%s3"),
                      core::LoadText(4224, {QStringLiteral("%s"), QString::number(lost)})}),
                 QStringLiteral("%s2"), kept}) +
            QStringLiteral("\r\n\r\n") +
            core::LoadText(
                4370,
                {QStringLiteral("%s1"), settings::LostRowsFileName(kept), QStringLiteral("%s2"),
                 core::LoadText(4371, {QStringLiteral("%s"), QString::number(lost)})}) +
            QStringLiteral("\r\n\r\n") + core::LoadText(4022)));
        EXPECT_GT(settings::RepairDatabaseCommand(path_), 0);
        EXPECT_GT(share_->badReads(), 0u);
        share_->failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
        EXPECT_TRUE(QFile::exists(kept));
        EXPECT_EQ(core::gDB.integrityCheck(), QStringList{"ok"});
        ++run;
    }
}

// Where a leaf page in the middle of the appointments' largest index (that of their texts) lies
// in the file: no purge of marked appointments and no look at the logins reads it, a copy of
// the file does.
qint64 middleLeafOfTheTextIndex() {
    db::Statement leaves(db::connectionOf(core::gDB),
                         "SELECT pageno FROM dbstat WHERE name = (SELECT name FROM dbstat WHERE "
                         "name IN (SELECT name FROM sqlite_master WHERE type = 'index' AND "
                         "tbl_name = 'Termine') GROUP BY name ORDER BY count(*) DESC LIMIT 1) AND "
                         "pagetype = 'leaf' ORDER BY pageno");
    QList<qint64> pages;
    while (leaves.step())
        pages << leaves.column(0).integer;
    EXPECT_GT(pages.size(), 4);
    return pages.isEmpty() ? 0 : (pages.at(pages.size() / 2) - 1) * db::Database::kPageSize;
}

// A backup or a compaction that meets a part of the database that the disk under the network
// folder can't read, while the share answers every other call, says so in the user's language:
// the disk, not the network, with what the repair says of such parts; the backup adds that the
// repair keeps the file as it is and that the file is best copied to another disk first. A
// backup of a file damaged there says that it is damaged and what the repair keeps. Nothing is
// recorded, nothing stays in the backup's folder, and the database is open again.
TEST_F(DataCareCommandsOnAShare, ABackupOrCompactionOverAPartTheDiskCantReadTellsTheDisk) {
    bookAppointments();
    const qint64 page = middleLeafOfTheTextIndex();
    const QString backups = share_->path(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(backups));
    const QString target = backups + QStringLiteral("/vesk_Backup.MDB");
    const auto backupFails = [&](const QString& why) {
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(1815, {QStringLiteral("%s"), path_}), ui::vbOK);
        prompts.expectSaveFile(core::LoadText(1816), target);
        prompts.expectMessage(PromptScript::exactly(
            core::LoadText(1862, {QStringLiteral("%s1"), target, QStringLiteral("%s2"), why})));
        EXPECT_EQ(settings::BackupDatabaseCommand(false).date, 0);
        EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_TRUE(core::gDBIsOpen);
        EXPECT_EQ(preference("BackupPath", 10).toString(), "");
    };
    for (const char* language : {"EN", "DE", "SP"}) {
        SCOPED_TRACE(language);
        core::setTextLanguage(QLatin1String(language));
        core::InitGlobalTexts();
        share_->failReadsOf(QStringLiteral("vesk.mdb"), page, db::Database::kPageSize);
        const QString disk = core::LoadText(
            4240, {QStringLiteral("%s1"), path_, QStringLiteral("%s2"), core::LoadText(4022)});
        backupFails(disk + QStringLiteral("\r\n\r\n") + core::LoadText(4232) + QLatin1Char(' ') +
                    core::LoadText(4233));
        {
            PromptScript prompts;
            prompts.expectMessage(core::LoadText(535, {QStringLiteral("%s"), path_}), ui::vbOK);
            prompts.expectMessage(PromptScript::exactly(disk));
            EXPECT_EQ(settings::DefragDatabaseCommand(path_), 0);
            EXPECT_EQ(prompts.shown().back().title,
                      core::LoadText(4360, {QStringLiteral("%s"), QStringLiteral("3044")}));
        }
        EXPECT_FALSE(QFile::exists(settings::DefragKeptCopyName(path_)));
        EXPECT_TRUE(core::gDBIsOpen);
        EXPECT_GT(share_->badReads(), 0u);
        share_->failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
    }
    // Garbage over the page, as a disk or a program writes it.
    core::gDB_Release();
    {
        QFile file(share_->backingPath(QStringLiteral("vesk.mdb")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(page);
        file.write(QByteArray(db::Database::kPageSize, '\x5A'));
    }
    ASSERT_TRUE(core::gDB_Open(path_, true));
    core::setTextLanguage(QStringLiteral("DE"));
    backupFails(core::LoadText(4231, {QStringLiteral("%s"), path_}) + QLatin1Char(' ') +
                core::LoadText(4232));
    // The compaction of the damaged file says that it is damaged, as the engine does when it
    // meets the damage itself, never that other workstations hold it.
    PromptScript prompts;
    prompts.expectMessage(core::LoadText(535, {QStringLiteral("%s"), path_}), ui::vbOK);
    prompts.expectMessage(core::LoadText(530, {QStringLiteral("%s"), path_}));
    EXPECT_EQ(settings::DefragDatabaseCommand(path_), 0);
    EXPECT_FALSE(QFile::exists(settings::DefragKeptCopyName(path_)));
}

SimulatedShare* checkedShare = nullptr;

// A repair whose check can't read the file is told as the network folder out of reach, not as
// a database in use or without permissions.
TEST_F(DataCareCommandsOnAShare, ARepairWhoseCheckCantReadTheFileIsToldAsTheNetworkFolder) {
    checkedShare = share_.get();
    db::setRepairHook([](db::RepairStep step) {
        if (step == db::RepairStep::Check)
            checkedShare->failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), 1);
    });
    PromptScript prompts;
    prompts.expectMessage("Do you want to repair the database", ui::vbOK);
    prompts.expectMessage(
        PromptScript::exactly(core::LoadText(4020, {QStringLiteral("%s"), path_})));
    EXPECT_EQ(settings::RepairDatabaseCommand(path_), 0);
    EXPECT_EQ(prompts.shown().back().title, "Error 3040 while repairing the database");
    EXPECT_TRUE(core::gDBIsOpen);
}

// A repair that stops once it has begun to write the file (the share drops as it checks the
// written file) never says that nothing was changed: it says the file may hold part of the
// repair and names the copy of the file as it was, which stays.
TEST_F(DataCareCommandsOnAShare, ARepairThatStopsAfterItWroteTheFileNamesTheCopyKept) {
    ASSERT_NO_FATAL_FAILURE(failEveryReadOfAnAppointmentPage());
    checkedShare = share_.get();
    db::setRepairHook([](db::RepairStep step) {
        if (step == db::RepairStep::Recheck)
            checkedShare->fail(SimulatedShare::Fail::Eio);
    });
    const QString kept = path_ + QStringLiteral(".damaged");
    PromptScript prompts;
    prompts.expectMessage("Do you want to repair the database", ui::vbOK);
    // The share is back while the box is read.
    prompts
        .expectMessage(PromptScript::exactly(
            core::LoadText(4024, {QStringLiteral("%s1"), path_, QStringLiteral("%s2"), kept})))
        .whenShown([this] {
            share_->fail(SimulatedShare::Fail::Off);
            share_->failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
        });
    EXPECT_EQ(settings::RepairDatabaseCommand(path_), 0);
    EXPECT_EQ(prompts.shown().back().title, "Error 3040 while repairing the database");
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(core::gDBIsOpen);
}

// A backup that fails where it writes (one call at its work file in the backup's folder, the
// share answering again at once) names the backup's folder, not the database; one that can't
// read the database names the database. In the user's language; nothing is recorded, nothing
// stays in the backup's folder, and the database is open again.
TEST_F(DataCareCommandsOnAShare, AFailedBackupNamesTheFolderOrTheFileThatFailed) {
    using Call = SimulatedShare::Call;
    const QString backups = share_->path(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(backups));
    const QString target = backups + QStringLiteral("/vesk_Backup.MDB");
    const struct {
        const char* what;
        Call call;
        const char* file;
        bool backupFolder;  // else the database failed
    } failures[] = {
        {"a lock call at the backup's work file", Call::Lock, "*.vesk-part", true},
        {"the creation of the backup's work file", Call::Create, "*.vesk-part", true},
        {"a write of the backup's work file as the pages are copied", Call::Write, "*.vesk-part",
         true},
        {"a read of the database", Call::Read, "vesk.mdb", false},
    };
    for (const char* language : {"EN", "DE", "SP"}) {
        core::setTextLanguage(QLatin1String(language));
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(language) + ", " + failure.what);
            const int rule = share_->failCall(failure.call, QLatin1String(failure.file), 1);
            PromptScript prompts;
            prompts.expectMessage(core::LoadText(1815, {QStringLiteral("%s"), path_}), ui::vbOK);
            prompts.expectSaveFile(core::LoadText(1816), target);
            const QString why = failure.backupFolder
                                    ? core::LoadText(4300, {QStringLiteral("%s"), backups})
                                    : core::LoadText(4020, {QStringLiteral("%s"), path_});
            prompts.expectMessage(PromptScript::exactly(
                core::LoadText(1862, {QStringLiteral("%s1"), target, QStringLiteral("%s2"), why})));
            EXPECT_EQ(settings::BackupDatabaseCommand(false).date, 0);
            share_->clearCallRules();
            EXPECT_EQ(share_->callsFailed(rule), 1u);
            EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot),
                      QStringList());
            EXPECT_TRUE(core::gDBIsOpen);
            EXPECT_EQ(preference("BackupPath", 10).toString(), "");
        }
    }
}

// One call of the share that fails while data care compacts or repairs, the share answering
// again at once, is told as the network folder out of reach in the user's language: never as a
// file that other workstations hold or that needs write permissions, and a failed read of the
// kept copy's name never in the preferences' own German box.
TEST_F(DataCareCommandsOnAShare, AFailedCallIsToldAsTheNetworkFolderInTheUsersLanguage) {
    // As after a compaction: a copy that a failed one leaves under the kept copy's name (the
    // file as it was) is replaced.
    core::SavePreference(QStringLiteral("DefragKeptCopy"), settings::DefragKeptCopyName(path_), 10);
    using Call = SimulatedShare::Call;
    const struct {
        const char* what;
        bool repair;
        Call call;
        const char* file;
        int nth;
    } failures[] = {
        {"the open of the compaction", false, Call::Open, "vesk.mdb", 1},
        {"the read of the kept copy's name", false, Call::Read, "vesk.mdb", 2},
        {"the journal of the compaction", false, Call::Create, "vesk.mdb-journal", 1},
        {"the open of the kept copy", false, Call::Open, "*/ves2.MDB.", 1},
        {"a lock of the compaction", false, Call::Lock, "vesk.mdb", 3},
        {"the journal of the repair", true, Call::Create, "vesk.mdb-journal", 1},
    };
    for (const char* language : {"EN", "DE", "SP"}) {
        core::setTextLanguage(QLatin1String(language));
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(language) + ", " + failure.what);
            // Where the file changed since the connection's last reads (a compaction or a
            // reopening before), the file layer reads pages ahead on other threads, in an order
            // no count of reads can tell, and a failed read ahead is only read again. Read
            // twice what the command reads first, so that its reads are counted alone: one of
            // the version for the logins, one for the kept copy's name.
            for (int warm = 0; warm < 2; ++warm) {
                settings::NobodyElseLoggedIn(core::gDB, core::gStationName);
                core::GetPreference(QStringLiteral("DefragKeptCopy"), 10, QString());
            }
            const int rule =
                share_->failCall(failure.call, QLatin1String(failure.file), failure.nth);
            PromptScript prompts;
            prompts.expectMessage(
                core::LoadText(failure.repair ? 536 : 535, {QStringLiteral("%s"), path_}),
                ui::vbOK);
            prompts.expectMessage(
                PromptScript::exactly(core::LoadText(4020, {QStringLiteral("%s"), path_})));
            EXPECT_EQ(failure.repair ? settings::RepairDatabaseCommand(path_)
                                     : settings::DefragDatabaseCommand(path_),
                      0);
            share_->clearCallRules();
            EXPECT_EQ(share_->callsFailed(rule), 1u);
            EXPECT_EQ(prompts.shown().back().title,
                      core::LoadText(failure.repair ? 4361 : 4360,
                                     {QStringLiteral("%s"), QStringLiteral("3040")}));
            EXPECT_TRUE(core::gDBIsOpen);
        }
    }
}

}  // namespace
