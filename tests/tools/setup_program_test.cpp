// The database setup program as a new installation runs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/os/work_files.h"
#include "platform/vb/conversions.h"
#include "platform/vb/ole_date.h"
#include "program_in_share.h"
#include "setup_run.h"
#include "support/simulated_share.h"

namespace {

QString personWord(const QString& path) {
    db::Database database;
    database.open(path);
    const db::Recordset row = database.openRecordset(
        QStringLiteral("SELECT Singular FROM GUI_Terms WHERE gui_term_id = 5"),
        db::RecordsetType::ForwardOnly);
    return row.eof() ? QString() : row.value(QStringLiteral("Singular")).toString();
}

}  // namespace

TEST(SetupProgram, ANewDatabaseSpeaksTheWorkstationsLanguage) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    const struct {
        const char* locale;
        QStringList args;
        const char* person;
    } cases[] = {
        {"de_DE.UTF-8", {}, "Kunde"},
        {"en_US.UTF-8", {}, "Client"},
        {"es_ES.UTF-8", {}, "Cliente"},
        {"C", {}, "Client"},
        {"en_US.UTF-8", {QStringLiteral("--language"), QStringLiteral("es")}, "Cliente"},
        {"es_ES.UTF-8", {QStringLiteral("--language"), QStringLiteral("de")}, "Kunde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.args.join(' ').toStdString());
        ASSERT_EQ(runSetup(folder, QString::fromLatin1(c.locale),
                           c.args + QStringList{QStringLiteral("--force"), path}),
                  0);
        EXPECT_EQ(personWord(path), QString::fromUtf8(c.person));
    }
    // A language it does not know is refused.
    EXPECT_NE(runSetup(folder, QStringLiteral("C"),
                       {QStringLiteral("--language"), QStringLiteral("fr"),
                        QStringLiteral("--force"), path}),
              0);
}

// The example practice comes with its master week set to a week before its examples: none of
// them, and nothing booked around today, is a basic pattern.
TEST(SetupProgram, TheExamplePracticesMasterWeekLiesBeforeItsExamples) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    ASSERT_EQ(runSetup(folder, QStringLiteral("C"), {QStringLiteral("--examples"), path}), 0);
    db::Database database;
    database.open(path);
    const auto value = [&database](const char* sql) {
        const db::Recordset row =
            database.openRecordset(QString::fromLatin1(sql), db::RecordsetType::ForwardOnly);
        return row.eof() ? -1.0 : vb::CDbl(row.value(QStringLiteral("v")));
    };
    const double monday = value(
        "SELECT prf_date_value AS v FROM tbl_preferences2 WHERE prf_name = 'CopyMusterDatum' "
        "AND prf_data_type = 8");
    ASSERT_GT(monday, 0);
    EXPECT_EQ(vb::oleToDate(monday).dayOfWeek(), 1);
    const double first = value("SELECT Min(Datum_Beginn) AS v FROM Termine");
    EXPECT_LE(monday + 7, first);
    EXPECT_LT(first, monday + 16) << "the week just before the examples";
    EXPECT_EQ(value("SELECT Count(*) AS v FROM Termine WHERE Basic <> 0"), 0);
}

// The settings file beside the program is the installation's: the setup writes one only where
// there is none. One that is there stays to the byte, and the setup says which database it
// names; with --point-settings its DBname line alone names the new database.
TEST(SetupProgram, AnExistingSettingsFileIsLeftAsItIsUnlessAskedToPointItAtTheNewDatabase) {
    const QByteArray installation =
        "; the practice's server\r\nDBname=\\\\server\\data\\practice.mdb\r\n"
        "MasterCode=4711\r\nChangeLog=1\r\n";
    // One that names the new database already, by its name beside the program or in full.
    const QByteArray namingIt = "; ours\r\nDBname=test.mdb\r\nMasterCode=4711\r\n";
    QTemporaryDir folder;
    const QByteArray namingItInFull =
        "DBname=" + QFile::encodeName(folder.filePath(QStringLiteral("test.mdb"))) + "\n";
    const struct {
        const char* what;
        QByteArray before;  // "" for no settings file
        QStringList options;
        QByteArray after;
        const char* told;
        const char* notTold;
    } cases[] = {
        {"no settings file", "", {}, "DBname=test.mdb\r\n", "Settings written to", "left as it is"},
        {"the installation's",
         installation,
         {},
         installation,
         "\\\\server\\data\\practice.mdb",
         "names this database already"},
        {"the installation's, pointed at the new database",
         installation,
         {QStringLiteral("--point-settings")},
         "; the practice's server\r\nDBname=test.mdb\r\nMasterCode=4711\r\nChangeLog=1\r\n",
         "test.mdb",
         "left as it is"},
        {"one naming the new database",
         namingIt,
         {},
         namingIt,
         "names this database already",
         "--point-settings"},
        {"one naming the new database in full",
         namingItInFull,
         {},
         namingItInFull,
         "names this database already",
         "--point-settings"},
        {"one naming the new database, asked to point it",
         namingIt,
         {QStringLiteral("--point-settings")},
         namingIt,
         "names this database already",
         "names the database test.mdb now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder.filePath(QStringLiteral("test.mdb")));
        QFile::remove(folder.filePath(QStringLiteral("vesk.ini")));
        QFile settings(folder.filePath(QStringLiteral("vesk.ini")));
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write(c.before);
            settings.close();
        }
        QString output;
        ASSERT_EQ(runSetup(folder, QStringLiteral("C"),
                           c.options + QStringList{QStringLiteral("--examples"),
                                                   folder.filePath(QStringLiteral("test.mdb"))},
                           &output),
                  0);
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(settings.readAll()), QString::fromLatin1(c.after));
        EXPECT_TRUE(output.contains(QString::fromLatin1(c.told))) << output.toStdString();
        EXPECT_FALSE(output.contains(QString::fromLatin1(c.notTold))) << output.toStdString();
        EXPECT_TRUE(output.contains(settings.fileName())) << output.toStdString();
        settings.close();
    }
}

// A settings file that can't be read stops the setup before it makes anything: the database
// is not made, so that the setup runs again without --force once the file can be read, and
// the file is left as it was.
TEST(SetupProgram, ASettingsFileThatCantBeReadStopsTheSetupBeforeTheDatabaseIsMade) {
    const QByteArray installation = "DBname=\\\\server\\data\\practice.mdb\r\n";
    // A folder in the file's place, which can't be read as a file.
    {
        SCOPED_TRACE("a folder in the file's place");
        QTemporaryDir folder;
        const QString database = folder.filePath(QStringLiteral("test.mdb"));
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("vesk.ini")));
        QString output;
        EXPECT_EQ(runSetup(folder, QStringLiteral("C"), {database}, &output), 1);
        EXPECT_TRUE(output.contains("Cannot read " + folder.filePath("vesk.ini")))
            << output.toStdString();
        EXPECT_FALSE(QFile::exists(database));
        ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("vesk.ini")));
        EXPECT_EQ(runSetup(folder, QStringLiteral("C"), {database}, &output), 0)
            << output.toStdString();
        EXPECT_TRUE(QFile::exists(database));
    }
    // The program folder on a network folder that fails the read of the file.
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SCOPED_TRACE("a network folder that fails the read");
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString program = share.path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    QFile settings(program + QStringLiteral("/vesk.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(installation);
    settings.close();
    QTemporaryDir local;
    const QString database = local.filePath(QStringLiteral("test.mdb"));
    const int rule = share.failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.ini"), 1);
    QString output;
    EXPECT_EQ(runSetup(program, QStringLiteral("C"), {database}, &output), 1);
    EXPECT_EQ(share.callsFailed(rule), 1u);
    share.clearCallRules();
    EXPECT_TRUE(output.contains("Cannot read " + settings.fileName())) << output.toStdString();
    EXPECT_FALSE(QFile::exists(database));
    EXPECT_EQ(runSetup(program, QStringLiteral("C"), {database}, &output), 0)
        << output.toStdString();
    EXPECT_TRUE(QFile::exists(database));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), installation);
}

// The setup lying in the practice's network folder, started from there, meets a drop of the
// folder while it makes the database there: it says so and ends with status 1, as a setup on a
// local disk does, never by the system's signal for a program file that can't be read. It
// runs from its copy on this computer's disk, whose folder is told where its installation is.
TEST(SetupProgram, ADropOfTheFolderItLiesInIsToldAsAFailure) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString program =
        placeInShare(share, QStringLiteral(VESK_SETUP_PROGRAM), QStringLiteral("vesk-setup"));
    QTemporaryDir data;
    QProcessEnvironment environment = withDataFolder(data);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    // The first write into the folder waits; the folder drops while it does.
    const int held = share.holdCall(SimulatedShare::Call::Write, QStringLiteral("*practice/"), 1);
    setup.start(program, {share.path(QStringLiteral("practice/vesk.mdb"))});
    ASSERT_TRUE(setup.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (!share.callHeld(held) && setup.state() != QProcess::NotRunning &&
           waited.elapsed() < 60000)
        setup.waitForFinished(5);
    ASSERT_TRUE(share.callHeld(held)) << setup.readAll().toStdString();
    share.fail(SimulatedShare::Fail::Eio);
    share.releaseCall(held);
    ASSERT_TRUE(setup.waitForFinished(60000));
    share.fail(SimulatedShare::Fail::Off);
    const QString output = QString::fromLocal8Bit(setup.readAll());
    EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(setup.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.startsWith(QStringLiteral("vesk-setup: "))) << output.toStdString();
    EXPECT_TRUE(
        QFileInfo(data.filePath(QStringLiteral("vesk/programs/vesk-setup"))).isExecutable());
}

// A journal beside the database belongs to a save of the old file that is not finished: the
// new database never takes the name while it is there, or the next open would roll the old save
// back into it.
TEST(SetupProgram, ForceReplacesNoDatabaseWhoseSaveIsNotFinished) {
    QTemporaryDir program;
    QTemporaryDir data;
    const QString database = data.filePath(QStringLiteral("keep.mdb"));
    ASSERT_EQ(runSetup(program, QStringLiteral("C"), {database}), 0);
    QFile old(database);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    QFile journal(database + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(512, '\x17'));
    journal.close();

    QString output;
    EXPECT_EQ(
        runSetup(program, QStringLiteral("C"), {QStringLiteral("--force"), database}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("a save of that database is not finished")))
        << output.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before) << "the old database stays as it was";
    EXPECT_EQ(QFileInfo(journal.fileName()).size(), 512) << "and so does its journal";
    EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("keep.mdb"), QStringLiteral("keep.mdb-journal")}));
}

namespace {

using Call = SimulatedShare::Call;
using Then = SimulatedShare::Then;
using Outcome = SimulatedShare::Outcome;

// The entries of a folder, hidden ones too.
QStringList entriesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// What the database file holds: "none" (no file), "empty" (an empty file), "old" (one without
// persons, as vesk-setup makes it without --examples) or "new" (one with the example persons).
QString databaseAt(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("none");
    if (file.size() == 0)
        return QStringLiteral("empty");
    db::Database database;
    database.open(path);
    const db::Recordset rows = database.openRecordset(
        QStringLiteral("SELECT Count(*) AS n FROM Patienten"), db::RecordsetType::ForwardOnly);
    return rows.value(QStringLiteral("n")).toDouble() > 0 ? QStringLiteral("new")
                                                          : QStringLiteral("old");
}

// A practice's data folder on a network share and a program folder of vesk-setup beside it,
// on the workstation.
class SetupOnAShare : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        ASSERT_TRUE(QDir().mkpath(share_->path(QStringLiteral("data"))));
        database_ = share_->path(QStringLiteral("data/keep.mdb"));
    }
    void TearDown() override {
        if (share_)
            share_->clearCallRules();
    }
    // The share answers again, without call rules.
    void shareBack() {
        share_->fail(SimulatedShare::Fail::Off);
        share_->clearCallRules();
    }
    QStringList dataFolder() const { return entriesIn(share_->path(QStringLiteral("data"))); }
    // Runs vesk-setup with `command` while the call rule `rule` stands, which makes the share drop
    // (Then::ShareDrops): the share answers again as soon as the call failed, as after a drop of a
    // moment, where `back`, else once the run has ended. Its exit code, and what it printed.
    int runDropping(const QStringList& command, int rule, bool back, QString* output) {
        SetupRun run(program_.path(), QStringLiteral("C"), command);
        while (back && share_->callsFailed(rule) == 0 && run.running()) {
        }
        if (back)
            share_->fail(SimulatedShare::Fail::Off);
        const int exitCode = run.finish(output);
        share_->fail(SimulatedShare::Fail::Off);
        return exitCode;
    }

    QTemporaryDir program_;
    std::unique_ptr<SimulatedShare> share_;
    QString database_;
};

}  // namespace

// --force never leaves the practice without its database: the new one replaces the old in one
// rename, and where that rename fails, its answer is lost or the share drops at it, the name
// holds the old database or the new one. Without --force the name holds the new database or
// nothing, or, where the share stays away until the run has ended, the empty file that reserved
// the name, which the run says. A failed run (the share dropping as the database is built, too)
// says what lies where and what it left, and the same command run again finishes the work and
// leaves nothing of it beside the database.
TEST_F(SetupOnAShare, AFailedRunTellsWhatLiesWhereAndTheSameCommandFinishesTheWork) {
    const struct {
        const char* what;
        bool existed;  // a database was there
        bool force;
        Call call;
        const char* file;
        int nth;
        Then then;
        Outcome outcome;
        bool back;  // the share answers again once the call failed, while the run goes on
        int exitCode;
        const char* after;  // what the name holds after the failed run
        const char* told;
    } cases[] = {
        {"a write of the build, the share dropping for a moment", true, true, Call::Write,
         "*/.vesk-setup-", 3, Then::ShareDrops, Outcome::NotCarriedOut, true, 1, "old",
         "is the old database, as it was"},
        {"a write of the build, the share dropping until the run ends, no database there", false,
         false, Call::Write, "*/.vesk-setup-", 3, Then::ShareDrops, Outcome::NotCarriedOut, false,
         1, "none", "Nothing was made under"},
        {"the rename over the old one, refused", true, true, Call::Rename, "keep.mdb", 1,
         Then::ShareStaysUp, Outcome::NotCarriedOut, false, 1, "old",
         "is the old database, as it was"},
        {"the rename over the old one, its answer lost", true, true, Call::Rename, "keep.mdb", 1,
         Then::ShareStaysUp, Outcome::CarriedOutAnswerLost, false, 0, "new", "Created"},
        {"the rename over the old one, the share dropping until the run ends", true, true,
         Call::Rename, "keep.mdb", 1, Then::ShareDrops, Outcome::NotCarriedOut, false, 1, "old",
         "is the old database or the new one"},
        {"the rename over the old one, the share dropping for a moment", true, true, Call::Rename,
         "keep.mdb", 1, Then::ShareDrops, Outcome::NotCarriedOut, true, 1, "old",
         "is the old database, as it was"},
        {"the rename over the old one carried out, the share dropping for a moment", true, true,
         Call::Rename, "keep.mdb", 1, Then::ShareDrops, Outcome::CarriedOutAnswerLost, true, 0,
         "new", "Created"},
        {"the new one in place, the share dropping after it until the run ends", true, true,
         Call::Flush, "keep.mdb", 1, Then::ShareDrops, Outcome::NotCarriedOut, false, 0, "new",
         "may be left (the network folder does not answer)"},
        {"the naming of the new one, the share dropping for a moment", false, true, Call::Rename,
         "keep.mdb", 1, Then::ShareDrops, Outcome::NotCarriedOut, true, 1, "none",
         "Nothing was made under"},
        // The share has neither the exclusive rename nor hard links: the name is reserved by an
        // empty file first, and the second rename is the one over it.
        {"the naming of the new one over its reservation, the share dropping until the run ends",
         false, false, Call::Rename, "keep.mdb", 2, Then::ShareDrops, Outcome::NotCarriedOut, false,
         1, "empty",
         "holds the new database, an empty file that reserved the name for it, or nothing"},
    };
    const QStringList command = {QStringLiteral("--force"), QStringLiteral("--examples"),
                                 database_};
    const QStringList withoutForce = command.mid(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(database_);
        if (c.existed) {
            ASSERT_EQ(
                runSetup(program_, QStringLiteral("C"), {QStringLiteral("--force"), database_}), 0);
            ASSERT_EQ(databaseAt(database_), "old");
        }
        const QStringList& run = c.force ? command : withoutForce;
        const int rule =
            share_->failCall(c.call, QString::fromLatin1(c.file), c.nth, 1, c.then, c.outcome);
        QString output;
        EXPECT_EQ(runDropping(run, rule, c.back, &output), c.exitCode) << output.toStdString();
        EXPECT_EQ(share_->callsFailed(rule), 1u);
        shareBack();
        EXPECT_TRUE(output.contains(QString::fromLatin1(c.told))) << output.toStdString();
        EXPECT_EQ(databaseAt(database_), QString::fromLatin1(c.after));
        // What the failed run left beside the database, it names.
        for (const QString& entry : dataFolder()) {
            if (entry != QLatin1String("keep.mdb")) {
                EXPECT_TRUE(output.contains(entry))
                    << entry.toStdString() << " untold in " << output.toStdString();
            }
        }
        // The same command run again finishes the work, and removes what the failed run left.
        ASSERT_EQ(runSetup(program_, QStringLiteral("C"), run, &output), 0) << output.toStdString();
        EXPECT_EQ(databaseAt(database_), "new");
        EXPECT_EQ(dataFolder(), QStringList{QStringLiteral("keep.mdb")});
        if (HasFailure())
            return;
    }
}

// A drop of the share at any call on the database's name, with and without --force: the name
// holds a whole database or nothing afterwards (never the empty file that reserved it), the run
// says which, nothing of it stays beside the database, and the same command run again ends with
// the new database. The share answers again as soon as the call failed, while the run goes on.
TEST_F(SetupOnAShare, ADropAtAnyCallOnTheDatabasesNameLeavesAWholeDatabaseOrNothing) {
    const QStringList withoutForce = {QStringLiteral("--examples"), database_};
    for (const bool force : {false, true}) {
        const QStringList command =
            force ? QStringList{QStringLiteral("--force")} + withoutForce : withoutForce;
        // Call after call, until a run makes no more calls on the name than those before.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(::testing::Message() << (force ? "--force, " : "") << "call " << nth);
            ASSERT_LE(nth, 40) << "a run makes more calls on the name than a run of it should";
            QFile::remove(database_);
            if (force) {
                ASSERT_EQ(runSetup(program_, QStringLiteral("C"), {database_}), 0);
            }
            const int rule =
                share_->failCall(Call::Any, QStringLiteral("keep.mdb"), nth, 1, Then::ShareDrops);
            QString output;
            const int exitCode = runDropping(command, rule, true, &output);
            const bool dropped = share_->callsFailed(rule) == 1;
            shareBack();
            const QString after = databaseAt(database_);
            // Told as it is.
            if (exitCode == 0) {
                EXPECT_EQ(after, "new") << output.toStdString();
                EXPECT_TRUE(output.contains(QStringLiteral("Created"))) << output.toStdString();
            } else if (force) {
                EXPECT_EQ(after, "old") << output.toStdString();
                EXPECT_TRUE(output.contains(QStringLiteral("is the old database, as it was")) ||
                            output.contains(QStringLiteral("Nothing was made")))
                    << output.toStdString();
            } else {
                EXPECT_EQ(after, "none") << output.toStdString();
                EXPECT_TRUE(output.contains(QStringLiteral("Nothing was made")))
                    << output.toStdString();
            }
            // A drop is never told as a missing file.
            EXPECT_FALSE(output.contains(QStringLiteral("Could not find")) ||
                         output.contains(QStringLiteral("No such file")))
                << output.toStdString();
            EXPECT_EQ(dataFolder(),
                      after == "none" ? QStringList() : QStringList{QStringLiteral("keep.mdb")})
                << output.toStdString();
            if (!dropped) {
                EXPECT_EQ(exitCode, 0) << output.toStdString();
                break;
            }
            ASSERT_EQ(runSetup(program_, QStringLiteral("C"), command, &output), 0)
                << output.toStdString();
            EXPECT_EQ(databaseAt(database_), "new");
            EXPECT_EQ(dataFolder(), QStringList{QStringLiteral("keep.mdb")});
            if (HasFailure())
                return;
        }
    }
}

// Two runs build the same database at once, from two workstations: the second never takes away
// the file the first is building, and each puts a whole database under the name; a settings
// file that the administrator writes beside the first program meanwhile is left as it is (the
// first was not asked to point it).
TEST_F(SetupOnAShare, ARunBesideAnotherTakesNothingOfItsWorkAndNoSettingsFileThatAppeared) {
    const QByteArray installation = "; written meanwhile\r\nDBname=\\\\server\\data\\other.mdb\r\n";
    // The first run waits at its first write in the data folder: the database it builds.
    const int building = share_->holdCall(Call::Write, QStringLiteral("*/data/"), 1);
    SetupRun first(program_.path(), QStringLiteral("C"), {QStringLiteral("--force"), database_});
    while (first.running() && !share_->callHeld(building))
        QThread::msleep(1);
    ASSERT_TRUE(share_->callHeld(building));
    QTemporaryDir otherProgram;
    QString output;
    EXPECT_EQ(
        runSetup(otherProgram, QStringLiteral("C"),
                 {QStringLiteral("--force"), QStringLiteral("--examples"), database_}, &output),
        0)
        << output.toStdString();
    EXPECT_EQ(databaseAt(database_), "new");
    QFile settings(program_.filePath(QStringLiteral("vesk.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(installation);
    settings.close();
    share_->releaseCall(building);
    EXPECT_EQ(first.finish(&output), 0) << output.toStdString();
    EXPECT_EQ(databaseAt(database_), "old");
    EXPECT_EQ(dataFolder(), QStringList{QStringLiteral("keep.mdb")});
    EXPECT_TRUE(output.contains(QStringLiteral("names the database \\\\server\\data\\other.mdb")))
        << output.toStdString();
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), installation);
}

// A run whose settings file could not be written or made has made the database: the same command
// run again keeps that database (no workstation has used it yet) and finishes the settings file,
// without --force, and nothing of the failed run stays beside either file. A database that a
// workstation has used, or one the command did not make, is refused as before.
TEST_F(SetupOnAShare, TheSameCommandRunAgainFinishesASettingsFileThatFailed) {
    const QByteArray installation = "; the practice's\r\nDBname=old.mdb\r\nChangeLog=1\r\n";
    const QString program = share_->path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    const QString settingsPath = program + QStringLiteral("/vesk.ini");
    const struct {
        const char* what;
        QByteArray before;  // "" for none
        QStringList options;
        Call call;  // the call on vesk.ini that fails once
        QByteArray after;
    } cases[] = {
        {"pointing the installation's",
         installation,
         {QStringLiteral("--point-settings")},
         Call::Rename,
         "; the practice's\r\nDBname=" + QFile::encodeName(database_) + "\r\nChangeLog=1\r\n"},
        {"making one", "", {}, Call::Create, "DBname=" + QFile::encodeName(database_) + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(database_);
        QFile::remove(settingsPath);
        if (!c.before.isEmpty()) {
            QFile settings(settingsPath);
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write(c.before);
        }
        const QStringList command =
            c.options + QStringList{QStringLiteral("--examples"), database_};
        const int rule = share_->failCall(c.call, QStringLiteral("vesk.ini"), 1);
        QString output;
        EXPECT_EQ(runSetup(program, QStringLiteral("C"), command, &output), 1);
        EXPECT_EQ(share_->callsFailed(rule), 1u);
        shareBack();
        EXPECT_TRUE(output.contains(QStringLiteral("the same command run again finishes the work")))
            << output.toStdString();
        EXPECT_EQ(databaseAt(database_), "new");
        const auto settingsFile = [&] {
            QFile settings(settingsPath);
            return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
        };
        EXPECT_EQ(settingsFile(), c.before);
        EXPECT_EQ(entriesIn(program),
                  QStringList{QStringLiteral("vesk-setup")} +
                      (c.before.isEmpty() ? QStringList() : QStringList{"vesk.ini"}));
        const QFileInfo made(database_);
        ASSERT_EQ(runSetup(program, QStringLiteral("C"), command, &output), 0)
            << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("it is kept as it is"))) << output.toStdString();
        EXPECT_EQ(QFileInfo(database_).lastModified(), made.lastModified());
        EXPECT_EQ(settingsFile(), c.after);
        EXPECT_EQ(dataFolder(), QStringList{QStringLiteral("keep.mdb")});
        EXPECT_EQ(entriesIn(program), (QStringList{"vesk-setup", "vesk.ini"}));
        if (HasFailure())
            return;
    }
    // Made by another command (without the example persons, or in another language), or used
    // by a workstation since: refused, and kept as it is.
    const struct {
        const char* what;
        QStringList command;
        bool used;
    } refused[] = {
        {"without the examples", {database_}, false},
        {"in German",
         {QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("--examples"),
          database_},
         false},
        {"used by a workstation", {QStringLiteral("--examples"), database_}, true},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        if (r.used) {
            db::Database used;
            used.open(database_);
            used.execute(QStringLiteral("INSERT INTO Stations (MachineName) VALUES ('PC1')"));
        }
        QString output;
        EXPECT_EQ(runSetup(program, QStringLiteral("C"), r.command, &output), 1);
        EXPECT_TRUE(output.contains(QStringLiteral("exists already; use --force")))
            << output.toStdString();
    }
    EXPECT_EQ(databaseAt(database_), "new");
}
