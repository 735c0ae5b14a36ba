/*
 * Runs the program's start, app::Main and app::RunMain, against a temporary installation the
 * ProgramStartTest fixture builds with writeSettings, createDatabase and prepare. Each test then
 * checks the globals, database rows, windows and boxes the start leaves behind, and reads
 * startViews_ and ends_ as counts of start views shown and program ends. PromptScript scripts the
 * expected boxes and their answers, while AnswerAll and its subclasses take each box's default and
 * can act while a box is up. Several tests call TearDown and SetUp in a loop to get a fresh
 * installation per case, and many click the settings window's save, which runs the start again.
 * Single-instance handling is tested against a listener on another thread, a second program
 * process and a raw socket that never answers, and one test reruns this test program as a child
 * that kills itself mid-start.
 */
#include "app/program_start.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ostream>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/subsystem_wiring.h"
#include "booking/booking_state.h"
#include "calendar/frm_terminliste.h"
#include "calendar/start_view.h"
#include "core/admin_lock.h"
#include "core/db_connection.h"
#include "core/first_use_tables.h"
#include "core/help_topics.h"
#include "core/new_database.h"
#include "core/person_helpers.h"
#include "core/preferences.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/shell_open.h"
#include "core/shutdown_request.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "editor/frm_terminsuche.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/os/local_instance.h"
#include "platform/os/sound.h"
#include "platform/os/system_info.h"
#include "platform/ui/form_registry.h"
#include "platform/vb/conversions.h"
#include "program_start_fixture.h"
#include "refdata/reference_model.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"
#include "support/share_returns_at_prompt.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

TEST(CommandLineTest, OnlyTheOuterQuotesAreDropped) {
    // Blanks are trimmed both outside and inside the quotes, and one quote is dropped at each end
    // on its own. So a lone leading or trailing quote goes too, three quotes leave the middle one,
    // and a quote that is not at an end is kept.
    const struct {
        const char* given;
        const char* clean;
    } cases[] = {
        {"\"NAME=Meier KDNR=12\"", "NAME=Meier KDNR=12"},
        {"  \" NAME=\"Meier\" \"  ", "NAME=\"Meier\""},
        {"NAME=Meier\"", "NAME=Meier"},
        {"\"NAME=Meier", "NAME=Meier"},
        {"NAME=\"Meier\" X", "NAME=\"Meier\" X"},
        {"\"\"\"", "\""},
        {"   ", ""},
    };
    // The given text is streamed after a failure so that the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(app::CleanCommandLine(QString::fromUtf8(c.given)), QString::fromUtf8(c.clean))
            << c.given;
}

TEST_F(ProgramStartTest, AFirstStartRegistersTheWorkstationAndLoadsEverything) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    PromptScript prompts;
    // The settings name vesk.mdb beside the program, and the database exists, so the start must
    // run without any box; any message shown is joined into the failure text.
    app::Main();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    EXPECT_EQ(startViews_, 1);
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(core::gAppPath, folder_);
    EXPECT_TRUE(core::gDBOpenOK);
    EXPECT_EQ(core::gStationName, core::GetMachineName());
    EXPECT_EQ(core::gWindowsUser, os::userName());
    // A positive id means the start made a Stations row for this machine, which the query below
    // reads back.
    EXPECT_GT(core::gStationId, 0);
    // Both paths end in a slash as folder_ does, and the Documents folder itself must exist after
    // the start.
    EXPECT_EQ(core::gDocumentsFolder, folder_ + "Documents/");
    EXPECT_TRUE(QFileInfo(folder_ + "Documents").isDir());
    EXPECT_FALSE(core::gTitle.isEmpty());
    EXPECT_EQ(core::gMailSeekInterval, 20);

    const QString station =
        QStringLiteral("SELECT * FROM Stations WHERE Kennummer = %1").arg(core::gStationId);
    // MachineName is stored cut to 50 characters, so only the first 50 of the machine name are
    // compared.
    EXPECT_EQ(vb::CStr(value(station, QStringLiteral("MachineName"))),
              core::GetMachineName().left(50));
    EXPECT_FALSE(value(station, QStringLiteral("LoginDate")).isNull());
    // Every program preference has its row with its default.
    EXPECT_GE(vb::CLng(value(QStringLiteral("SELECT Count(*) AS n FROM tbl_preferences2"), "n")),
              44);
    EXPECT_EQ(vb::CLng(value(QStringLiteral("SELECT prf_long_value FROM tbl_preferences2 WHERE "
                                            "prf_name = 'DayTableFontSize'"),
                             "prf_long_value")),
              8);

    // Quitting counts one end and clears the LoginDate the start had set on the station row.
    core::QuitProgram();
    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(value(station, QStringLiteral("LoginDate")).isNull());
}

TEST_F(ProgramStartTest, ADueAlarmOpensItsAppointmentOnTheAlarmTabAtTheStart) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // Dates are counted in days. The appointment begins a day ahead and lasts 0.01 day, about 14
    // minutes, and its alarm fell due half a day ago, so the start finds it due.
    prepare(
        QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Resources, AlarmDate, "
                       "AlarmUser) VALUES (Now() + 1, Now() + 1.01, '', Now() - 0.5, 0)"));
    const int id = vb::CLng(
        value(QStringLiteral("SELECT Max(Kennummer) AS id FROM Termine"), QStringLiteral("id")));
    QStringList sounds;
    // setSoundOutput returns the output it replaces. The recorder notes each action's number and
    // reports it as played, and the old output is put back right after Main so that later code
    // does not write into this list.
    const os::SoundOutput previous =
        os::setSoundOutput([&](os::SoundAction action, const QString&) {
            sounds << QString::number(int(action));
            return true;
        });
    PromptScript prompts;
    app::Main();
    os::setSoundOutput(previous);
    ASSERT_TRUE(editor::frmTerminsucheLoaded());
    EXPECT_EQ(editor::frmTerminsuche().TerminId, id);
    // Index 1 of SSTab2 is the alarm tab named in the test; the alert sound must have played
    // exactly once.
    EXPECT_EQ(editor::frmTerminsuche().SSTab2->currentIndex(), 1);
    EXPECT_EQ(sounds, QStringList{QString::number(int(os::SoundAction::Alert))});
}

TEST_F(ProgramStartTest, CompanionProgramsAreFoundBesideTheProgram) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // Makes an empty file in the program folder, with the owner's execute bit when asked. An
    // ASSERT inside a lambda returns from the lambda only.
    const auto place = [this](const QString& name, bool executable) {
        QFile file(folder_ + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    };
    place(QStringLiteral("Statistik"), true);
    place(QStringLiteral("sms-center.exe"), false);  // not a program
    place(QStringLiteral("Rechnung2.exe"), true);
    place(QStringLiteral("Kassensteuerung"), true);
    PromptScript prompts;
    app::Main();
    // sms-center.exe lacks the execute bit and counts as absent. The executable ones are found
    // with or without .exe, and the invoice and control programs are kept by their file names as
    // found.
    EXPECT_TRUE(core::gHasStatProgram);
    EXPECT_FALSE(core::gHasSmsProgram);
    EXPECT_EQ(core::gInvoiceProgram, "Rechnung2.exe");
    EXPECT_EQ(core::gControlProgram, "Kassensteuerung");
}

TEST_F(ProgramStartTest, WithTheUserRuleTheWorkstationIsUserAtHost) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // A tbl_preferences2 row with prf_bool_value True turns the rule on before the start reads the
    // preferences.
    prepare(
        QStringLiteral("INSERT INTO tbl_preferences2 (prf_name, prf_data_type, prf_bool_value) "
                       "VALUES ('UserUsername_as_Computername', 1, True)"));
    PromptScript prompts;
    app::Main();
    EXPECT_EQ(core::gStationName, os::userName() + "@" + core::GetMachineName());
    EXPECT_TRUE(core::gUserUsername_as_Computername);
}

TEST_F(ProgramStartTest, APendingShutdownRequestOfBeforeTheStartIsKeptAndNotObeyed) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // The request already stands when the start begins; its flag and text are checked below to be
    // left as they were.
    prepare(
        QStringLiteral("INSERT INTO tbl_preferences2 (prf_name, prf_data_type, prf_bool_value, "
                       "prf_text_value) VALUES ('Shutdown', 1, True, 'PC9 / max')"));
    PromptScript prompts;
    app::Main();
    const QString shutdown =
        QStringLiteral("SELECT * FROM tbl_preferences2 WHERE prf_name = 'Shutdown'");
    EXPECT_TRUE(value(shutdown, QStringLiteral("prf_bool_value")).toBool());
    EXPECT_EQ(vb::CStr(value(shutdown, QStringLiteral("prf_text_value"))), "PC9 / max");
    // Though the flag stays set, a poll after the start answers KeepRunning and no end is counted:
    // a request older than the start is neither removed nor acted on.
    EXPECT_EQ(core::PollShutdownRequest(core::HoldsUnsavedChanges),
              core::ShutdownPoll::KeepRunning);
    EXPECT_EQ(ends_, 0);
}

TEST_F(ProgramStartTest, WithoutSettingsFileANewOneIsWrittenAndTheMissingDatabaseCanEndTheProgram) {
    PromptScript prompts;
    // The boxes are expected in this order, and the database box is answered with Cancel. The
    // checks below show that this ends the program without a start view or the settings window.
    prompts.expectMessage("The file  \"" + folder_ + "vesk.ini\" could not be found.");
    prompts.expectMessage("The database \"" + folder_ + "vesk.mdb\" could not be found.",
                          ui::vbCancel);
    app::Main();
    QFile file(folder_ + QStringLiteral("vesk.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The new settings file holds only the default database line, with a CRLF ending.
    EXPECT_EQ(file.readAll(), QByteArray("DBname=vesk.mdb\r\n"));
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(startViews_, 0);
    EXPECT_FALSE(settings::frmVorgabenLoaded());
}

// A database whose folder is not there is a missing database: its box alone, with the way to
// the settings, and no box of the storage test, which could not write its probe there.
TEST_F(ProgramStartTest, ADatabaseInAFolderThatIsNotThereIsToldAsMissingOnly) {
    writeSettings("DBname=gone/vesk.mdb\r\n");
    PromptScript prompts;
    // Text 521, with its %s replaced by the full path, is matched as the whole box. The count
    // below rules out a second box, such as one from the storage test.
    prompts.expectMessage(PromptScript::exactly(core::LoadText(
                              521, {QStringLiteral("%s"), folder_ + "gone/vesk.mdb"})),
                          ui::vbCancel);
    app::Main();
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(startViews_, 0);
}

TEST_F(ProgramStartTest, ASettingsFileThatCantBeLookedUpEndsTheStartWhenTheUserQuits) {
    // The simulated share needs support from the system; when it is missing, the reason given
    // becomes the skip message.
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString settings = share.path(QStringLiteral("vesk.ini"));
    const QByteArray content("DBname=\\\\server\\data\\practice.mdb\r\nMasterCode=4711\r\n");
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    // Moves the program file into the share, so the settings file is looked up there.
    core::setProgramFilePath(share.path(QStringLiteral("vesk")));
    // Makes the lookup of vesk.ini fail and the share drop with it; the arguments are passed as
    // the helper takes them.
    share.failCall(SimulatedShare::Call::Lookup, QStringLiteral("vesk.ini"), 1, 1,
                   SimulatedShare::Then::ShareDrops);
    {
        ShareReturnsAtPrompt prompts(share);
        // The box names the read failure, and Cancel ends the start before any database is opened.
        prompts.expectMessage("The settings file could not be read:", ui::vbCancel);
        app::Main();
    }
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(startViews_, 0);
    EXPECT_FALSE(core::gDBIsOpen);
    EXPECT_FALSE(settings::frmVorgabenLoaded());
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    // The share holds only vesk.ini, hidden entries included, so the failed start left no probe or
    // temporary file behind. The file itself is also unchanged to the byte.
    EXPECT_EQ(QDir(share.path(QString()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"vesk.ini"});
}

TEST_F(ProgramStartTest, AMissingDatabaseOpensTheSettingsWhoseSaveStartsAgain) {
    createDatabase();
    writeSettings("DBname=old.mdb\r\n");
    {
        PromptScript prompts;
        // OK on the missing-database box opens the settings window rather than ending the program,
        // and the window shows the name as the file gives it.
        prompts.expectMessage("The database \"" + folder_ + "old.mdb\" could not be found.",
                              ui::vbOK);
        app::Main();
    }
    ASSERT_TRUE(settings::frmVorgabenLoaded());
    settings::FrmVorgaben& window = settings::frmVorgaben();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.tbDBName->text(), "old.mdb");
    EXPECT_EQ(startViews_, 0);

    // database_ is the full path, yet after the save gDBName holds only the file name. The save
    // runs the start again, which must succeed without a box and close the window.
    window.tbDBName->setText(database_);
    PromptScript prompts;
    window.btnSave->click();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    EXPECT_TRUE(core::gDBOpenOK);
    EXPECT_EQ(core::gDBName, "vesk.mdb");
    EXPECT_EQ(startViews_, 1);
    EXPECT_GT(core::gStationId, 0);
    EXPECT_FALSE(settings::frmVorgabenLoaded());
}

// A database that can't be opened, missing or no database at all, opens the settings window;
// its save without a change keeps the name the settings file gives, to the byte: a folder
// elsewhere (a network folder) or one below the program's.
TEST_F(ProgramStartTest, SavingTheSettingsUnchangedAfterAFailedOpenKeepsTheSettingsFile) {
    QTemporaryDir elsewhere;
    const struct {
        QString name;
        const char* file;  // written in the place of the database, or nothing
        const char* box;
    } cases[] = {
        {elsewhere.filePath(QStringLiteral("data/practice.mdb")), nullptr, "could not be found"},
        {QStringLiteral("data/practice.mdb"), "just some text", "exists, but could not be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // TearDown and SetUp give each case a fresh installation folder and fixture state.
        TearDown();
        SetUp();
        // The exact bytes written are kept, to compare the file with after the save.
        const QByteArray settings = "DBname=" + QFile::encodeName(c.name) + "\r\n";
        writeSettings(settings);
        // The folder is there (the storage test writes into it), the database is not.
        const QString path = QDir(folder_).filePath(c.name);
        // Makes the database's folder but not the database. The second case then puts a text file
        // where the database should be, so the open fails for another reason.
        QDir().mkpath(QFileInfo(path).path());
        if (c.file) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        {
            PromptScript prompts;
            prompts.expectMessage(c.box);
            app::Main();
        }
        ASSERT_TRUE(settings::frmVorgabenLoaded());
        settings::FrmVorgaben& window = settings::frmVorgaben();
        // The window shows the name as written, absolute in the first case and relative in the
        // second.
        EXPECT_EQ(window.tbDBName->text(), c.name);
        // The start that follows the save fails the same way.
        PromptScript prompts;
        prompts.expectMessage(c.box);
        window.btnSave->click();
        QFile file(folder_ + QStringLiteral("vesk.ini"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // An unchanged save leaves the file byte for byte as written, even though the restart
        // failed again.
        EXPECT_EQ(file.readAll(), settings);
    }
}

// An administrator's settings file is theirs: a save of the settings window changes the line
// of the value the user changed and nothing else, every comment, unknown key, spelling, line
// end and path as written staying to the byte; a save without a change writes nothing at all.
TEST_F(ProgramStartTest, ASaveOfTheSettingsChangesOnlyTheLineOfTheValueChanged) {
    // The absolute form of the program folder's data/practice.mdb, used by the case where the file
    // spells the folder out in full.
    const QByteArray full = QFile::encodeName(folder_) + "data/practice.mdb";
    // Each case pairs a file with what it must become once other.mdb is typed. Only the DBname
    // value changes, and the key's case and spacing stay. When two DBname lines stand, the last is
    // changed. A file without the line gains one with the file's own line end, and a file lacking
    // a final line end still lacks one.
    const struct {
        const char* what;
        QByteArray file;
        QByteArray changed;  // the file once the user typed "other.mdb"
    } cases[] = {
        {"a comment", "; server of the practice\r\nDBname=data/practice.mdb\r\n",
         "; server of the practice\r\nDBname=other.mdb\r\n"},
        {"line feeds", "DBname=data/practice.mdb\nChangeLog=1\n",
         "DBname=other.mdb\nChangeLog=1\n"},
        {"a key in lower case", "dbname = data/practice.mdb\r\n", "dbname = other.mdb\r\n"},
        {"unknown keys", "Printer=HP 4\r\nDBname=data/practice.mdb\r\n' old: x.mdb\r\n",
         "Printer=HP 4\r\nDBname=other.mdb\r\n' old: x.mdb\r\n"},
        {"the program folder in full", "DBname=" + full + "\r\n", "DBname=other.mdb\r\n"},
        {"defaults written out", "DBname=data/practice.mdb\r\nMasterCode=881\r\nChangeLog=0\r\n",
         "DBname=other.mdb\r\nMasterCode=881\r\nChangeLog=0\r\n"},
        {"no line end at the end", "DBname=data/practice.mdb", "DBname=other.mdb"},
        {"the last of two entries", "DBname=a.mdb\r\nDBname=data/practice.mdb\r\n",
         "DBname=a.mdb\r\nDBname=other.mdb\r\n"},
        {"the default name, not written", "; vesk.mdb beside the program\n",
         "; vesk.mdb beside the program\nDBname=other.mdb\n"},
    };
    QDir().mkpath(folder_ + QStringLiteral("data"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // SetUp gives a fresh folder, so the data folder is made again for each case, letting the
        // storage test write its probe there.
        QDir().mkpath(folder_ + QStringLiteral("data"));
        writeSettings(c.file);
        // As text, so that a difference shows as one.
        const auto settingsFile = [this] {
            QFile file(folder_ + QStringLiteral("vesk.ini"));
            return QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                      : QByteArray());
        };
        {
            PromptScript prompts;
            prompts.expectMessage("could not be found");
            app::Main();
        }
        ASSERT_TRUE(settings::frmVorgabenLoaded());
        {
            // The start that follows the save finds no database again.
            PromptScript prompts;
            prompts.expectMessage("could not be found");
            // The first save comes without a change, and the file must stay byte for byte as
            // written.
            QTest::mouseClick(settings::frmVorgaben().btnSave, Qt::LeftButton);
        }
        EXPECT_EQ(settingsFile(), QString::fromLatin1(c.file));

        ASSERT_TRUE(settings::frmVorgabenLoaded());
        settings::FrmVorgaben& window = settings::frmVorgaben();
        // Ctrl+A selects the whole field, so the typed name replaces the old one.
        QTest::keyClick(window.tbDBName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window.tbDBName, QStringLiteral("other.mdb"));
        PromptScript prompts;
        prompts.expectMessage("could not be found");
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
        EXPECT_EQ(settingsFile(), QString::fromLatin1(c.changed));
    }
}

// With the database open the window shows its full path: a save without a change keeps the
// name as the settings file gives it.
TEST_F(ProgramStartTest, ASaveWithTheDatabaseOpenKeepsTheNameAsWritten) {
    createDatabase();
    const QByteArray settings = "; the practice\nDBname=" + QFile::encodeName(database_) + "\n";
    // The database is given by its absolute path after a comment line, with LF line ends.
    writeSettings(settings);
    {
        PromptScript prompts;
        app::Main();
    }
    ASSERT_EQ(startViews_, 1);
    settings::ShowSettingsWindow();
    EXPECT_EQ(settings::frmVorgaben().tbDBName->text(), database_);
    QTest::mouseClick(settings::frmVorgaben().btnSave, Qt::LeftButton);
    // The save runs the start a second time, and the file is still byte for byte what was written.
    EXPECT_EQ(startViews_, 2);
    QFile file(folder_ + QStringLiteral("vesk.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settings);
}

// A workstation whose row can't be read (another workstation holds the file for longer
// than the wait) does not run on options it never read: one box names the error, nothing of
// the start after it runs, and Try again registers the workstation as its row says.
TEST_F(ProgramStartTest, AWorkstationWhoseRowCannotBeReadDoesNotRun) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // The station row is made read-only in advance, so that gReadOnly at the end shows the row was
    // read.
    prepare(QStringLiteral("INSERT INTO Stations (MachineName, ReadOnly) VALUES ('%1', True)")
                .arg(core::GetMachineName()));
    {
        PromptScript first;
        app::Main();
    }
    TearDown();
    SetUp();
    // Starts the count from zero so that the one view expected is this start's.
    startViews_ = 0;
    // The old wait is kept to restore later; the short wait makes the start's read give up quickly
    // while the file is held.
    const int timeout = db::Database::busyTimeout();
    db::Database::setBusyTimeout(200);
    db::Database other;
    other.open(database_);
    // The uncommitted CREATE TABLE on a second connection holds the database, so the start's read
    // of the station row runs into the lock.
    other.beginTrans();
    other.execute(QStringLiteral("CREATE TABLE Held (Kennummer LONG)"));
    PromptScript prompts;
    // While the box is up, the start must not have gone on to its view. The rollback there frees
    // the file, so Retry finds the row readable.
    prompts.expectMessage(db::jetErrorText(db::kErrLocked), ui::vbRetry).whenShown([&] {
        EXPECT_EQ(startViews_, 0);
        other.rollback();
    });
    app::Main();
    db::Database::setBusyTimeout(timeout);
    ASSERT_EQ(prompts.shown().size(), 1u);
    // One box with Retry and Cancel, titled with the lock error's number.
    EXPECT_EQ(prompts.shown().front().buttons, ui::vbRetryCancel);
    EXPECT_EQ(prompts.shown().front().title, QStringLiteral("Error #%1").arg(db::kErrLocked));
    EXPECT_EQ(startViews_, 1);
    EXPECT_GT(core::gStationId, 0);
    // gReadOnly comes from the row inserted above, so the retried read, not the defaults, set the
    // options.
    EXPECT_TRUE(core::gReadOnly);
}

TEST_F(ProgramStartTest, ASavedPathThatStillFailsOpensTheSettingsAnew) {
    {
        PromptScript prompts;
        // With neither a settings file nor a database, the start shows both boxes and leaves the
        // settings window open.
        prompts.expectMessage("The file  \"");
        prompts.expectMessage("The database \"" + folder_ + "vesk.mdb\" could not be found.");
        app::Main();
    }
    settings::FrmVorgaben* first = &settings::frmVorgaben();
    first->tbDBName->setText(QStringLiteral("elsewhere.mdb"));
    PromptScript prompts;
    prompts.expectMessage("The database \"" + folder_ + "elsewhere.mdb\" could not be found.");
    // The save runs the start again, and it fails on the new name too.
    first->btnSave_Click();
    ASSERT_TRUE(settings::frmVorgabenLoaded());
    // The window now loaded is another object than first, visible and showing the name that was
    // typed; the program has not ended.
    EXPECT_NE(&settings::frmVorgaben(), first);
    EXPECT_TRUE(settings::frmVorgaben().isVisible());
    EXPECT_EQ(settings::frmVorgaben().tbDBName->text(), "elsewhere.mdb");
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(startViews_, 0);
}

TEST_F(ProgramStartTest, ARepeatedStartKeepsTheDocumentsFolderOfTheFirst) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    PromptScript prompts;
    app::Main();
    const qint32 firstId = core::gStationId;
    QDir(folder_).mkdir(QStringLiteral("other"));
    // A copy of the database in another folder holds the same Stations row.
    QFile::copy(database_, folder_ + QStringLiteral("other/vesk.mdb"));
    settings::ShowSettingsWindow();
    settings::frmVorgaben().tbDBName->setText(folder_ + QStringLiteral("other/vesk.mdb"));
    settings::frmVorgaben().btnSave_Click();
    // The restart moves to the new database but keeps the documents folder the first start set,
    // and it finds the station's existing row.
    EXPECT_EQ(core::gDBPath, folder_ + "other/vesk.mdb");
    EXPECT_EQ(core::gDocumentsFolder, folder_ + "Documents/");
    EXPECT_EQ(startViews_, 2);
    EXPECT_EQ(core::gStationId, firstId);  // the copy holds the same row
}

TEST_F(ProgramStartTest, ABookingCommandLineBooksOnceAndNotAgainAfterASave) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // The surrounding quotes and the dash before TERMINCMD must both be accepted. The apostrophe
    // in NACHNAME checks that the person is written and found without breaking the SQL.
    app::setProcessCommandLine(
        QStringLiteral("\"-TERMINCMD:R=1;NACHNAME=O'Neill;VORNAME=Ann;START=01.02.2030\""));
    const QLocale previous;
    // START is read in the default locale, where German makes 01.02.2030 the first of February.
    // The query below writes that date in the Jet #month/day/year# form.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PromptScript prompts;
    app::Main();
    settings::ShowSettingsWindow();
    // The save runs the start again with the same command line, which must not book a second time.
    settings::frmVorgaben().btnSave_Click();
    QLocale::setDefault(previous);
    EXPECT_EQ(startViews_, 2);
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    // The booking is expected on resource 'D1;' at 08:00. The count of all appointments being 1
    // shows the restart did not book again.
    const QString booked = QStringLiteral(
        "SELECT Count(*) AS n, Min(Patient_Id) AS person FROM Termine WHERE Resources = 'D1;' "
        "AND Datum_Beginn = #02/01/2030 08:00:00#");
    EXPECT_EQ(vb::CLng(value(booked, QStringLiteral("n"))), 1);
    EXPECT_EQ(vb::CLng(value(QStringLiteral("SELECT Count(*) AS n FROM Termine"), "n")), 1);
    // The appointment's person is the Patienten row with that surname, made by the booking.
    EXPECT_EQ(value(booked, QStringLiteral("person")).toString(),
              value(QStringLiteral("SELECT Kennummer FROM Patienten WHERE Nachname = 'O''Neill'"),
                    QStringLiteral("Kennummer"))
                  .toString());
}

// A booking command line that can't book says why and writes nothing: no appointment,
// no person.
struct UnbookedCommand {
    // The TERMINCMD parameters put before the fixed person and date part.
    const char* parameters;
    // A part of the text of the one box the case expects.
    const char* message;
};

// Names each case by its parameters in the test's name.
void PrintTo(const UnbookedCommand& command, std::ostream* out) {
    *out << command.parameters;
}

// Runs the booking start once for each UnbookedCommand, with the fixture set up anew around each.
class UnbookedCommandTest : public ProgramStartTest,
                            public ::testing::WithParamInterface<UnbookedCommand> {};

TEST_P(UnbookedCommandTest, SaysWhyAndWritesNothing) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // Fills 08:00 to 20:00 on 1 February for 'D1;'. The R=1 case expects this to leave no free 15
    // minutes, and every case must leave this row as the only appointment.
    prepare(
        QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Resources, Status_id) "
                       "VALUES (#02/01/2030 08:00#, #02/01/2030 20:00#, 'D1;', 0)"));
    // Without outer quotes or a dash, so the plain command form is accepted too.
    app::setProcessCommandLine(QStringLiteral("TERMINCMD:") +
                               QString::fromUtf8(GetParam().parameters) +
                               QStringLiteral(";NACHNAME=Roth;VORNAME=Max;START=01.02.2030"));
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PromptScript prompts;
    prompts.expectMessage(GetParam().message);
    app::Main();
    QLocale::setDefault(previous);
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(vb::CLng(value(QStringLiteral("SELECT Count(*) AS n FROM Termine"), "n")), 1);
    EXPECT_EQ(vb::CLng(value(QStringLiteral("SELECT Count(*) AS n FROM Patienten WHERE "
                                            "Nachname = 'Roth'"),
                             "n")),
              0);
}

// A missing R, a negative one, one that names no resource, and a resource that is booked up.
INSTANTIATE_TEST_SUITE_P(
    Start, UnbookedCommandTest,
    ::testing::Values(UnbookedCommand{"X=1", "names no resource"},
                      UnbookedCommand{"R=-3", "Resource -3 named on the command line"},
                      UnbookedCommand{"R=777", "Resource 777 named on the command line"},
                      UnbookedCommand{"R=1", "no free time of 15 minutes on 01.02.2030"}));

TEST_F(ProgramStartTest, TheStartShowsTheCalendarWindowWithoutAnyBox) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // With the calendar's own start view installed, RunMain must show frmTerminliste without any
    // box.
    calendar::InstallStartView();
    PromptScript prompts;
    app::RunMain();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    EXPECT_TRUE(calendar::frmTerminliste().isVisible());
    EXPECT_EQ(ends_, 0);
}

// A backend that answers every prompt with its default and records it.
class AnswerAll : public ui::PromptBackend {
  public:
    // Installs itself as the prompt backend and puts the previous one back on destruction, so
    // instances must end in the reverse order of their making.
    AnswerAll() : previous_(ui::promptBackend()) { ui::setPromptBackend(this); }
    ~AnswerAll() override { ui::setPromptBackend(previous_); }
    // Records each request and answers with the default button of the request's style.
    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        shown.push_back(request);
        return {ui::defaultButtonOfStyle(request.style), {}, false};
    }
    std::vector<ui::PromptRequest> shown;

  private:
    ui::PromptBackend* previous_;
};

TEST_F(ProgramStartTest, TheStartGivesTheInstallationsWordsToPersonsAndCategories) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // After the start, GetPatName(1) returns this row's Singular in double brackets, so row 5 is
    // the word for persons.
    prepare(QStringLiteral("UPDATE GUI_Terms SET Singular = 'Klient' WHERE gui_term_id = 5"));
    {
        PromptScript prompts;
        app::Main();
    }
    EXPECT_EQ(core::GetPatName(1), QStringLiteral("[[Klient]]"));

    // A repeated start that makes the categories names the first with the word in memory.
    prepare(QStringLiteral("DROP TABLE AdrCategories"));
    PromptScript prompts;
    prompts.expectMessage("AdrCategories");
    settings::ShowSettingsWindow();
    settings::frmVorgaben().btnSave_Click();
    EXPECT_EQ(vb::CStr(value(QStringLiteral("SELECT adrcat_name FROM AdrCategories WHERE "
                                            "adrcat_id = 1"),
                             QStringLiteral("adrcat_name"))),
              QStringLiteral("Klient"));
}

TEST_F(ProgramStartTest, SeedingTheInterfaceWordsReachesTheWordsInMemory) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    prepare(QStringLiteral("DROP TABLE GUI_Terms"));
    // A value the start must overwrite, so a match shows it was loaded anew.
    refdata::gTermRoom = QStringLiteral("stale");
    // The box that reports the seeded table shows before the reference data are loaded.
    struct WordAtTheBox : AnswerAll {
        // Takes the word when the box about the seeded GUI_Terms is shown. At that point the
        // seeded words must already have reached gTermRoom, although the reference data load
        // later.
        ui::PromptAnswer show(const ui::PromptRequest& request) override {
            if (request.text.contains(QStringLiteral("GUI_Terms")))
                room = refdata::gTermRoom;
            return AnswerAll::show(request);
        }
        QString room;
    } prompts;
    app::Main();
    EXPECT_EQ(prompts.room, QStringLiteral("Raum"));
}

TEST_F(ProgramStartTest, AFailedKeyCheckStopsTheStartWithOnlyTheDataCareOpen) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // An appointment table without any index can't be trusted.
    prepare(QStringLiteral("DROP TABLE Termine"));
    prepare(QStringLiteral("CREATE TABLE Termine (Kennummer LONG, Datum_Beginn DATETIME)"));
    AnswerAll prompts;
    app::Main();
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_TRUE(prompts.shown.front().text.contains("Index defect"));
    EXPECT_FALSE(core::gDBOpenOK);
    EXPECT_EQ(startViews_, 0);
    // The failed check stops the start before the workstation is registered. The settings window
    // opens on the data care tab, with the database name locked and its search button hidden.
    EXPECT_EQ(core::gStationId, 0);  // the workstation was not registered
    ASSERT_TRUE(settings::frmVorgabenLoaded());
    settings::FrmVorgaben& window = settings::frmVorgaben();
    EXPECT_EQ(window.SSTab1->currentIndex(), settings::kTabDataCare);
    EXPECT_TRUE(window.tbDBName->isReadOnly());
    EXPECT_TRUE(window.btnSearchDB_Path->isHidden());
}

TEST_F(ProgramStartTest, NoReadLockIsHeldWhileABoxOfTheStartWaits) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    prepare(QStringLiteral("CREATE TABLE Probe (Zahl LONG)"));
    prepare(QStringLiteral("DROP TABLE Termine"));
    prepare(QStringLiteral("CREATE TABLE Termine (Kennummer LONG, Datum_Beginn DATETIME)"));
    // While each box is open, another workstation tries to save, waiting only a moment.
    class SavingWhileAsked : public AnswerAll {
      public:
        // path_ is the database the second connection opens while a box is up.
        explicit SavingWhileAsked(QString path) : path_(std::move(path)) {}
        // Each box tries one insert from another connection under a short wait, then restores the
        // wait and answers like AnswerAll.
        ui::PromptAnswer show(const ui::PromptRequest& request) override {
            const int timeout = db::Database::busyTimeout();
            db::Database::setBusyTimeout(100);
            db::Database other;
            try {
                other.open(path_);
                other.execute(QStringLiteral("INSERT INTO Probe (Zahl) VALUES (1)"));
                ++saved;
            } catch (const db::DbError&) {
            }
            db::Database::setBusyTimeout(timeout);
            return AnswerAll::show(request);
        }
        int saved = 0;

      private:
        QString path_;
    } prompts(database_);
    app::Main();
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_TRUE(prompts.shown.front().text.contains("Index defect"));
    // Every box, the first being the index error, must have let the other connection save.
    EXPECT_EQ(prompts.saved, static_cast<int>(prompts.shown.size()));
}

TEST_F(ProgramStartTest, AStartOnAReadyDatabaseReadsInAFewTransactions) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    {
        PromptScript first;
        app::Main();
    }
    TearDown();
    // Fresh fixture state for the second start, which finds the installation already prepared by
    // the first.
    SetUp();
    startViews_ = 0;
    PromptScript prompts;
    const db::StatementCounts before = db::statementCounts();
    app::Main();
    const db::StatementCounts after = db::statementCounts();
    EXPECT_EQ(startViews_, 1);
    // The checks, settings and reference data share one read; the few writes of a start
    // (the workstation's login) run on their own, and so does the one look at the
    // appointments' description that lets the alarm check's TOP 1 end with a plain LIMIT.
    EXPECT_LE(after.ownTransactions - before.ownTransactions, 13u)
        << after.statements - before.statements << " statements";
}

// The start that the test below ends hard runs in a second process: this test program run
// again with the folder of the installation in this variable.
constexpr const char* kKilledStartFolder = "VESK_TEST_KILLED_START_FOLDER";

using ProgramStartProcess = ProgramStartTest;

TEST_F(ProgramStartProcess, KilledWhileCarryingOperatorsOver) {
    // Without the variable this is an ordinary run, and the test skips.
    const QString folder = qEnvironmentVariable(kKilledStartFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the second process of the test below";
    core::setProgramFilePath(folder + QStringLiteral("vesk"));
    // SIGKILL is raised as soon as the carry-over reaches Bearbeiter, so the table may be made but
    // never filled.
    core::setCarryOverObserver([](const QString& table) {
        if (table == QLatin1String("Bearbeiter"))
            std::raise(SIGKILL);
    });
    AnswerAll prompts;
    app::Main();
    // Reached only if Main returned, meaning the kill never came.
    ADD_FAILURE() << "the start was not ended while carrying the operators over";
}

TEST_F(ProgramStartTest, AStartEndedBetweenMakingATableAndFillingItFillsItNextTime) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // The operators of an old installation, kept in Users, with Bearbeiter still to be made.
    prepare(QStringLiteral("DROP TABLE Bearbeiter"));
    // An old installation with its operators in Users and no Bearbeiter table, which the start
    // must make and fill.
    prepare(QStringLiteral("CREATE TABLE Users (Kennummer LONG, Name TEXT(24), Kurz TEXT(3))"));
    prepare(QStringLiteral("INSERT INTO Users VALUES (4, 'Petra', 'PS')"));
    prepare(QStringLiteral("INSERT INTO Users VALUES (9, 'Jonas', 'JB')"));

    // The killed start cannot remove its socket and its temporary folder: they lie in a
    // folder of this test, removed with it, not in the folders every program of the user
    // shares.
    QTemporaryDir left;
    ASSERT_TRUE(left.isValid());
    TestProcess killed(QStringLiteral("ProgramStartProcess.KilledWhileCarryingOperatorsOver"));
    killed.setVariable(QString::fromLatin1(kKilledStartFolder), folder_);
    // The child's runtime and temporary folders point into left, so the socket and files it can't
    // remove go with this test.
    killed.setVariable(QStringLiteral("XDG_RUNTIME_DIR"), left.path());
    killed.setVariable(QStringLiteral("TMPDIR"), left.path());
    ASSERT_TRUE(killed.start());
    // It ends by its own kill, not by passing: a test that ran to its end fails it.
    ASSERT_TRUE(killed.process().waitForFinished(60000));
    ASSERT_EQ(killed.process().exitStatus(), QProcess::CrashExit);

    AnswerAll prompts;
    app::Main();
    EXPECT_TRUE(core::gDBOpenOK);
    // The next start finds Bearbeiter made but empty and fills it, so both operators' ids are
    // there.
    EXPECT_EQ(vb::CStr(value(QStringLiteral("SELECT Count(*) AS n FROM Bearbeiter WHERE "
                                            "Kennummer IN (4, 9)"),
                             QStringLiteral("n"))),
              QStringLiteral("2"));
}

// The first copy of the program, listening on its own thread as another process would.
class FirstCopy {
  public:
    // Runs a LocalInstance with its own event loop on a separate thread, counting activation
    // requests. The constructor returns only after listen has answered.
    explicit FirstCopy(const QString& key) {
        thread_ = std::thread([this, key] {
            QEventLoop loop;
            os::LocalInstance instance(key);
            QObject::connect(&instance, &os::LocalInstance::activationRequested,
                             [this] { ++activations; });
            listening = instance.listen();
            ready = true;
            // Handles events for up to 20 ms at a time, so the stop flag is seen soon after the
            // destructor sets it.
            while (!stop)
                loop.processEvents(QEventLoop::AllEvents, 20);
        });
        // Spins until the thread has set listening, so the test reads a settled value.
        while (!ready)
            std::this_thread::yield();
    }
    // Stops the loop and joins; the LocalInstance is destroyed on its own thread.
    ~FirstCopy() {
        stop = true;
        thread_.join();
    }
    std::atomic<int> activations{0};
    std::atomic<bool> listening{false};

  private:
    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    std::thread thread_;
};

TEST_F(ProgramStartTest, ASecondStartBringsTheFirstToTheFrontAndEnds) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // Listens under the key the start uses, so the start finds a copy already running.
    FirstCopy first(app::instanceKey());
    ASSERT_TRUE(first.listening);
    PromptScript prompts;
    app::Main();
    EXPECT_EQ(first.activations, 1);
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(core::gDBOpenOK);  // nothing else of the start ran
    // gAppPath stays empty, so the instance check runs before the rest of the start.
    EXPECT_TRUE(core::gAppPath.isEmpty());
}

TEST_F(ProgramStartTest, ASecondStartWithACommandSaysItWasNotCarriedOutAndFails) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    RuntimeFolder runtime;
    // RuntimeFolder and the real key let the separate program process find this process's
    // instance.
    app::setInstanceKey(QStringLiteral("vesk"));  // the key the program itself uses
    calendar::InstallStartView();
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());

    QProcess second;
    // Runs the real program with a booking command while this process already holds the instance.
    runToTheEnd(second, QStringLiteral(VESK_PROGRAM),
                {QStringLiteral("TERMINCMD:R=1;NACHNAME=Roth;VORNAME=Max")});
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // The second copy ends normally but with kExitCommandNotRun, says on stderr that the command
    // was not carried out, and writes no appointment or person.
    EXPECT_EQ(second.exitCode(), app::kExitCommandNotRun);
    EXPECT_TRUE(QString::fromLocal8Bit(second.readAllStandardError())
                    .contains(QStringLiteral("The command \"TERMINCMD:R=1;NACHNAME=Roth;"
                                             "VORNAME=Max\" was not carried out: Vesk is "
                                             "already running")));
    EXPECT_EQ(vb::CLng(value(QStringLiteral("SELECT Count(*) AS n FROM Termine"), "n")), 0);
    EXPECT_EQ(vb::CLng(value(QStringLiteral("SELECT Count(*) AS n FROM Patienten WHERE "
                                            "Nachname = 'Roth'"),
                             "n")),
              0);

    // Without a command the second start ends as before.
    QProcess plain;
    // Without a command the second copy ends with code 0 and prints no such message.
    runToTheEnd(plain, QStringLiteral(VESK_PROGRAM), {});
    EXPECT_EQ(plain.exitCode(), 0);
    EXPECT_FALSE(plain.readAllStandardError().contains("not carried out"));
}

TEST_F(ProgramStartTest, ASecondStartAgainstACopyThatNeverAnswersSaysSoAndEnds) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // A copy that accepts connections (the system queues them) and never answers.
    const QByteArray path = QFile::encodeName(os::LocalInstance::socketName(app::instanceKey()));
    const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed, and the path must be shorter than sun_path, so a terminating zero
    // always follows it.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Listens but never accepts, so a connection is queued by the system and never answered.
    ASSERT_EQ(::listen(silent, 16), 0);

    PromptScript prompts;
    prompts.expectMessage("already running for this user but does not answer");
    app::Main();
    // The socket is closed and its file unlinked, so later tests can bind the same name.
    close(silent);
    unlink(path.constData());
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(core::gDBOpenOK);
    // The start shows one box and ends without opening the database or registering the
    // workstation.
    EXPECT_EQ(core::gStationId, 0);  // the workstation was not registered a second time
}

TEST_F(ProgramStartTest, WithoutASocketTheProgramStillStarts) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    // A socket in a folder that does not exist can't be made, and nobody answers on it.
    app::setInstanceKey(QStringLiteral("no-such-folder-") +
                        QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("/vesk"));
    PromptScript prompts;
    app::Main();
    // Without the instance socket the start still runs to its view and does not end.
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(startViews_, 1);
}

}  // namespace
