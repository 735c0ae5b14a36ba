#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "core/db_connection.h"
#include "core/help_topics.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/os/work_files.h"
#include "support/prompt_script.h"
#include "support/share_returns_at_prompt.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

// A program folder holding the program file "praxis" and whatever settings files a test
// writes there.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::setTextLanguage(QStringLiteral("EN"));
        useProgramFolder(dir_.path() + QLatin1Char('/'));
    }
    void useProgramFolder(const QString& folder) {
        folder_ = folder;
        core::setProgramFilePath(folder_ + QStringLiteral("praxis"));
        core::gAppPath = folder_;
    }
    void TearDown() override {
        core::setProgramFilePath(QString());
        core::resetSettingsFile();
        core::resetProgramState();
        core::ResetDbConnectionState();
        core::gHelpFolder.clear();
        core::setTextLanguage(QString());
    }

    void write(const QString& name, const QByteArray& content) {
        QFile file(folder_ + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray read(const QString& name) {
        QFile file(folder_ + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString ownFile() const { return folder_ + QStringLiteral("praxis.ini"); }

    QTemporaryDir dir_;
    QString folder_;
};

TEST_F(SettingsFileTest, TheOwnFileLiesBesideTheProgramUnderItsName) {
    EXPECT_EQ(core::SettingsFilePath(), ownFile());
}

TEST_F(SettingsFileTest, EntriesGiveTheDatabasePathAndFolder) {
    struct Case {
        const char* content;
        QString name;
        QString path;  // relative to the program folder when not absolute
        QString folder;
    };
    const QList<Case> cases = {
        {"DBname=data\\termine.mdb\r\n", "data\\termine.mdb", "data/termine.mdb", "data/"},
        {"  dbNAME  =   kunden.mdb   \r\n", "kunden.mdb", "kunden.mdb", ""},
        {"DBname=\\\\server\\share\\v.mdb\r\n", "\\\\server\\share\\v.mdb", "//server/share/v.mdb",
         "//server/share/"},
        {"DBname=C:\\Daten\\v.mdb\r\n", "C:\\Daten\\v.mdb", "C:/Daten/v.mdb", "C:/Daten/"},
        {"DBname=/srv/vesk/v.mdb\n", "/srv/vesk/v.mdb", "/srv/vesk/v.mdb", "/srv/vesk/"},
        {"DBname=a=b.mdb\r\n", "a=b.mdb", "a=b.mdb", ""},
        {"DBname=first.mdb\r\nDBNAME=last.mdb\r\n", "last.mdb", "last.mdb", ""},
        {";DBname=comment.mdb\r\n'DBname=also.mdb\r\n", "praxis.mdb", "praxis.mdb", ""},
        // A blank in front makes it an entry whose key is not DBNAME.
        {" ;DBname=x.mdb\r\n", "praxis.mdb", "praxis.mdb", ""},
        {"", "praxis.mdb", "praxis.mdb", ""},
        {"something else\r\nOther=1\r\n", "praxis.mdb", "praxis.mdb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        write(QStringLiteral("praxis.ini"), c.content);
        PromptScript prompts;
        core::ReadIniFile(ownFile());
        EXPECT_EQ(core::gDBName, c.name);
        const bool absolute =
            c.path.startsWith(QLatin1Char('/')) || c.path.contains(QLatin1Char(':'));
        EXPECT_EQ(core::gDBPath, absolute ? c.path : folder_ + c.path);
        EXPECT_EQ(core::gDBFolder, absolute ? c.folder : folder_ + c.folder);
        EXPECT_EQ(core::gHelpFolder, folder_ + "help/");
        EXPECT_EQ(core::gManualFolder, folder_ + "help/");
    }
}

TEST_F(SettingsFileTest, WithoutAnyFileTheUserIsToldAndANewFileNamesTheDefaultDatabase) {
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly(
        "The file  \"" + ownFile() +
        "\" could not be found.\n\nThe file will now be created with default settings. You may "
        "have to adapt the program settings - e.g. path to the database."));
    core::ReadIniFile(ownFile());
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
    EXPECT_EQ(read(QStringLiteral("praxis.ini")), QByteArray("DBname=praxis.mdb\r\n"));
    EXPECT_EQ(core::gDBPath, folder_ + "praxis.mdb");
    EXPECT_EQ(core::gDBFolder, folder_);
}

TEST_F(SettingsFileTest, TheFallbackFileIsReadUntilTheOwnFileIsWritten) {
    write(QStringLiteral("vesk.ini"), "DBname=shared.mdb\r\n");
    {
        PromptScript prompts;
        core::ReadIniFile(ownFile());
    }
    EXPECT_EQ(core::gDBName, "shared.mdb");
    EXPECT_FALSE(QFile::exists(ownFile()));

    core::SetDatabaseFromInput(QStringLiteral("own.mdb"));
    core::WriteIniFile(core::SettingsFilePath());
    EXPECT_EQ(read(QStringLiteral("praxis.ini")), QByteArray("DBname=own.mdb\r\n"));
    EXPECT_EQ(read(QStringLiteral("vesk.ini")), QByteArray("DBname=shared.mdb\r\n"));
    PromptScript prompts;
    core::ReadIniFile(ownFile());
    EXPECT_EQ(core::gDBName, "own.mdb");
}

TEST_F(SettingsFileTest, TypedDatabaseNamesBecomeRelativeInsideTheProgramFolder) {
    struct Case {
        QString typed;
        QString name;
        QString path;
    };
    const QList<Case> cases = {
        {"  termine.mdb ", "termine.mdb", folder_ + "termine.mdb"},
        {folder_ + "data/t.mdb", "data/t.mdb", folder_ + "data/t.mdb"},
        // Letter case counts on this system: another spelling is another folder.
        {folder_.toUpper() + "T.mdb", folder_.toUpper() + "T.mdb", folder_.toUpper() + "T.mdb"},
        {"/elsewhere/t.mdb", "/elsewhere/t.mdb", "/elsewhere/t.mdb"},
        {"\\\\server\\share\\t.mdb", "\\\\server\\share\\t.mdb", "//server/share/t.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        core::SetDatabaseFromInput(c.typed);
        EXPECT_EQ(core::gDBName, c.name);
        EXPECT_EQ(core::gDBPath, c.path);
        EXPECT_EQ(core::gDBFolder, c.path.left(c.path.lastIndexOf('/') + 1));
    }
}

TEST_F(SettingsFileTest, TheMasterCodeIsASettingWrittenOnlyWhenChanged) {
    write(QStringLiteral("praxis.ini"), "DBname=a.mdb\r\nMasterCode=4711\r\n");
    PromptScript prompts;
    core::ReadIniFile(ownFile());
    EXPECT_EQ(core::gMasterCode, "4711");
    core::WriteIniFile(ownFile());
    EXPECT_EQ(read(QStringLiteral("praxis.ini")),
              QByteArray("DBname=a.mdb\r\nMasterCode=4711\r\n"));

    write(QStringLiteral("praxis.ini"), "DBname=a.mdb\r\n");
    core::ReadIniFile(ownFile());
    EXPECT_EQ(core::gMasterCode, "881");
}

TEST_F(SettingsFileTest, TheChangeLogLineIsReadAndKeptBySaving) {
    write(QStringLiteral("praxis.ini"), "DBname=a.mdb\r\nChangeLog=1\r\n");
    PromptScript prompts;
    core::ReadIniFile(ownFile());
    EXPECT_TRUE(core::gChangeLogSetting);
    core::WriteIniFile(ownFile());
    EXPECT_EQ(read(QStringLiteral("praxis.ini")), QByteArray("DBname=a.mdb\r\nChangeLog=1\r\n"));

    for (const char* content : {"DBname=a.mdb\r\n", "DBname=a.mdb\r\nChangeLog=0\r\n"}) {
        write(QStringLiteral("praxis.ini"), content);
        core::ReadIniFile(ownFile());
        EXPECT_FALSE(core::gChangeLogSetting) << content;
        core::WriteIniFile(ownFile());
        EXPECT_EQ(read(QStringLiteral("praxis.ini")), QByteArray(content));
    }
}

TEST_F(SettingsFileTest, ALineBreakInAValueCantAddASetting) {
    for (const char* typed : {"a.mdb\r\nMasterCode=1", "a.mdb\nMasterCode=1",
                              "a.mdb\u2028MasterCode=1", "a.mdb\rMasterCode=1"}) {
        SCOPED_TRACE(typed);
        core::gMasterCode = QStringLiteral("881");
        core::gDBName = QString::fromUtf8(typed);
        core::WriteIniFile(ownFile());
        EXPECT_EQ(read(QStringLiteral("praxis.ini")), QByteArray("DBname=a.mdbMasterCode=1\r\n"));
        PromptScript prompts;
        core::ReadIniFile(ownFile());
        EXPECT_EQ(core::gMasterCode, "881");
    }
}

TEST_F(SettingsFileTest, AFileThatCantBeWrittenIsReportedAndNothingIsWritten) {
    // A folder in the place of the file can't be replaced by a file, not even by root.
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("praxis.ini")));
    core::gDBName = QStringLiteral("x.mdb");
    PromptScript prompts;
    prompts.expectMessage("Error while saving the file \"" + ownFile() + "\"");
    core::WriteIniFile(ownFile());
    EXPECT_TRUE(prompts.shown().at(0).title.startsWith("Error #"));
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbExclamation);
    EXPECT_TRUE(QFileInfo(ownFile()).isDir());
}

// The program folder in which the workstation of SettingsSaveProcess saves its settings.
constexpr const char* kSaveFolderVariable = "VESK_TEST_SETTINGS_SAVE_FOLDER";

// A workstation that saves the database "station.mdb" into the settings file of the program
// "praxis", without a box.
TEST(SettingsSaveProcess, SavesTheDatabaseName) {
    const QString folder = qEnvironmentVariable(kSaveFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the workstation that saves its settings";
    core::setProgramFilePath(folder + QStringLiteral("praxis"));
    core::gAppPath = folder;
    core::gDBName = QStringLiteral("station.mdb");
    PromptScript prompts;
    core::WriteIniFile(core::SettingsFilePath());
    core::setProgramFilePath(QString());
    core::resetSettingsFile();
}

// --- A program folder on a network folder that drops --------------------------------------

// The program "praxis" in a folder of a simulated share, with the settings file that every
// workstation starts from.
// The code page of hand-over records is kept in the file the program read: the fallback while
// the program's own file is missing, the own file once it is there (the fallback stays as it
// is); only that line changes, and the program reads in it from then on. Where nothing was read,
// nothing is written.
TEST_F(SettingsFileTest, TheHandOverCodePageIsKeptInTheFileTheProgramRead) {
    os::FileFailure failure;
    EXPECT_FALSE(core::KeepHandOverCodePage(QStringLiteral("850"), failure));
    EXPECT_FALSE(failure.reason.isEmpty());
    write(QStringLiteral("vesk.ini"), "DBname=shared.mdb\r\n; Praxis\r\n");
    {
        PromptScript prompts;
        core::ReadIniFile(ownFile());
    }
    ASSERT_TRUE(core::KeepHandOverCodePage(QStringLiteral("850"), failure));
    EXPECT_EQ(read(QStringLiteral("vesk.ini")),
              "DBname=shared.mdb\r\n; Praxis\r\nHandOverCodePage=850\r\n");
    EXPECT_FALSE(QFile::exists(ownFile()));
    EXPECT_EQ(core::gHandOverCodePage, QStringLiteral("850"));

    write(QStringLiteral("praxis.ini"), "DBname=own.mdb\nHandOverCodePage = 1250 \n");
    {
        PromptScript prompts;
        core::ReadIniFile(ownFile());
    }
    EXPECT_EQ(core::gHandOverCodePage, QStringLiteral("1250"));
    ASSERT_TRUE(core::KeepHandOverCodePage(QStringLiteral("1252"), failure));
    EXPECT_EQ(read(QStringLiteral("praxis.ini")), "DBname=own.mdb\nHandOverCodePage = 1252\n");
    EXPECT_EQ(read(QStringLiteral("vesk.ini")),
              "DBname=shared.mdb\r\n; Praxis\r\nHandOverCodePage=850\r\n");
    EXPECT_EQ(core::gHandOverCodePage, QStringLiteral("1252"));
}

class SettingsFileOnShareTest : public SettingsFileTest {
  protected:
    static constexpr const char* kSettings =
        "DBname=\\\\server\\data\\practice.mdb\r\nMasterCode=4711\r\nChangeLog=1\r\n";

    void SetUp() override {
        SettingsFileTest::SetUp();
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        ASSERT_TRUE(QDir().mkpath(share_->path(QStringLiteral("program"))));
        useProgramFolder(share_->path(QStringLiteral("program/")));
    }
    void TearDown() override {
        SettingsFileTest::TearDown();
        share_.reset();
    }
    void write(const QByteArray& content) { SettingsFileTest::write("praxis.ini", content); }
    QByteArray read() { return SettingsFileTest::read("praxis.ini"); }
    QStringList entries() const {
        return QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                       QDir::Name);
    }

    std::unique_ptr<SimulatedShare> share_;
};

TEST_F(SettingsFileOnShareTest, AFileThatCantBeLookedUpOrReadIsNeverReplacedByDefaults) {
    struct Case {
        const char* what;
        SimulatedShare::Call call;
        int answer;
    };
    const Case cases[] = {
        {"lookup, tried again", SimulatedShare::Call::Lookup, ui::vbRetry},
        {"read, tried again", SimulatedShare::Call::Read, ui::vbRetry},
        {"lookup, ended", SimulatedShare::Call::Lookup, ui::vbCancel},
        {"read, ended", SimulatedShare::Call::Read, ui::vbCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(kSettings);
        // The share drops at the call, and every call after it fails until the box shows.
        share_->failCall(c.call, QStringLiteral("praxis.ini"), 1, 1,
                         SimulatedShare::Then::ShareDrops);
        bool went = false;
        {
            // The share is back before the user answers the box.
            ShareReturnsAtPrompt prompts(*share_);
            prompts.expectMessage("The settings file could not be read:", c.answer).whenShown([&] {
                EXPECT_TRUE(prompts.shown().back().text.contains(ownFile()));
                EXPECT_TRUE(prompts.shown().back().text.contains("can't be reached"));
            });
            went = core::ReadIniFile(ownFile());
            EXPECT_EQ(prompts.shown().size(), 1u);
            EXPECT_EQ(prompts.shown().at(0).buttons, ui::vbRetryCancel);
            EXPECT_EQ(prompts.shown().at(0).buttonTexts,
                      QStringList({QStringLiteral("Try again"), QStringLiteral("Quit")}));
        }
        share_->clearCallRules();
        EXPECT_EQ(read(), QByteArray(kSettings));
        EXPECT_EQ(entries(), QStringList{"praxis.ini"});
        EXPECT_EQ(went, c.answer == ui::vbRetry);
        if (went) {
            EXPECT_EQ(core::gDBPath, "//server/data/practice.mdb");
            EXPECT_EQ(core::gMasterCode, "4711");
            EXPECT_TRUE(core::gChangeLogSetting);
        }
    }
}

TEST_F(SettingsFileOnShareTest, AFileThatAppearsWhileTheUserReadsTheNoticeIsReadNotReplaced) {
    PromptScript prompts;
    prompts.expectMessage("could not be found").whenShown([this] { write(kSettings); });
    EXPECT_TRUE(core::ReadIniFile(ownFile()));
    EXPECT_EQ(read(), QByteArray(kSettings));
    EXPECT_EQ(core::gMasterCode, "4711");
    EXPECT_EQ(entries(), QStringList{"praxis.ini"});
}

// Another workstation reserves the name of the new file at the moment this one does: the empty
// file it made is its own, and stays while it writes the file it renames over it.
TEST_F(SettingsFileOnShareTest, AnotherWorkstationsReservationOfTheNameIsLeftToIt) {
    const int create = share_->holdCall(SimulatedShare::Call::Create, "praxis.ini", 1);
    std::thread other([this, create] {
        QDeadlineTimer deadline(60000);
        while (!share_->callHeld(create) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        EXPECT_TRUE(share_->callHeld(create)) << "the name was never reserved";
        QFile reservation(share_->backingPath("program/praxis.ini"));
        EXPECT_TRUE(reservation.open(QIODevice::WriteOnly));
        reservation.close();
        share_->releaseCall(create);
    });
    {
        PromptScript prompts;
        prompts.expectMessage("could not be found");
        EXPECT_TRUE(core::ReadIniFile(ownFile()));
    }
    other.join();
    EXPECT_EQ(entries(), QStringList{"praxis.ini"});
    EXPECT_EQ(read(), QByteArray());
}

// A save keeps the lines it does not change: one that can't read the file first writes nothing.
TEST_F(SettingsFileOnShareTest, ASaveThatCantReadTheFileWritesNothing) {
    write(kSettings);
    core::gDBName = QStringLiteral("other.mdb");
    share_->failCall(SimulatedShare::Call::Read, QStringLiteral("praxis.ini"), 1, 1,
                     SimulatedShare::Then::ShareDrops);
    {
        ShareReturnsAtPrompt prompts(*share_);
        prompts.expectMessage("Error while saving the file \"" + ownFile() + "\"");
        core::WriteIniFile(ownFile());
        EXPECT_TRUE(prompts.shown().at(0).text.contains("can't be reached"));
    }
    share_->clearCallRules();
    EXPECT_EQ(read(), QByteArray(kSettings));
    EXPECT_EQ(entries(), QStringList{"praxis.ini"});
}

// A save whose hidden work file fails names the settings file, the file the user knows.
TEST_F(SettingsFileOnShareTest, ASaveThatFailsOnItsWorkFileNamesTheSettingsFile) {
    const SimulatedShare::Call calls[] = {SimulatedShare::Call::Create, SimulatedShare::Call::Write,
                                          SimulatedShare::Call::Sync, SimulatedShare::Call::Flush};
    for (const SimulatedShare::Call call : calls) {
        SCOPED_TRACE(int(call));
        write(kSettings);
        core::gDBName = QStringLiteral("other.mdb");
        share_->failCall(call, QStringLiteral("*/.vesk-save-"), 1, 1,
                         SimulatedShare::Then::ShareDrops);
        ShareReturnsAtPrompt prompts(*share_);
        prompts.expectMessage(PromptScript::exactly(
            "Error while saving the file \"" + ownFile() + "\"\n\n" +
            core::LoadText(3851,
                           {"%s1", ownFile(), "%s2", QString::fromLocal8Bit(std::strerror(EIO))})));
        core::WriteIniFile(ownFile());
        share_->clearCallRules();
        EXPECT_EQ(read(), QByteArray(kSettings));
    }
}

// A code page that can't be kept (its work file can't be written) leaves the file
// as it was and the program reading as before, and says why.
TEST_F(SettingsFileOnShareTest, ACodePageThatCantBeKeptLeavesTheFileAsItWas) {
    write(kSettings);
    {
        PromptScript prompts;
        core::ReadIniFile(ownFile());
    }
    share_->failCall(SimulatedShare::Call::Write, QStringLiteral("*/.vesk-save-"), 1, 1,
                     SimulatedShare::Then::ShareStaysUp);
    os::FileFailure failure;
    EXPECT_FALSE(core::KeepHandOverCodePage(QStringLiteral("850"), failure));
    share_->clearCallRules();
    EXPECT_EQ(failure.path, ownFile());
    EXPECT_FALSE(failure.reason.isEmpty());
    EXPECT_EQ(read(), QByteArray(kSettings));
    EXPECT_TRUE(core::gHandOverCodePage.isEmpty());
}

TEST_F(SettingsFileOnShareTest, ASaveThatMeetsADropLeavesTheFileAndItsWorkFileGoesNextTime) {
    write(kSettings);
    QFile backup(folder_ + QStringLiteral("praxis.ini.backup"));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.close();
    core::gDBName = QStringLiteral("other.mdb");
    share_->failCall(SimulatedShare::Call::Rename, QStringLiteral("praxis.ini"), 1, 1,
                     SimulatedShare::Then::ShareDrops);
    {
        PromptScript prompts;
        prompts.expectMessage("Error while saving the file \"" + ownFile() + "\"");
        core::WriteIniFile(ownFile());
        EXPECT_TRUE(prompts.shown().at(0).text.contains("can't be reached"));
    }
    share_->clearCallRules();
    share_->fail(SimulatedShare::Fail::Off);
    EXPECT_EQ(read(), QByteArray(kSettings));
    // What the failed save left is its own work file, removed by the next save; a file of
    // the user's that begins with the settings file's name stays.
    EXPECT_EQ(entries().size(), 3);
    core::WriteIniFile(ownFile());
    EXPECT_EQ(entries(), QStringList({"praxis.ini", "praxis.ini.backup"}));
    EXPECT_TRUE(read().startsWith("DBname=other.mdb\r\n"));
}

// A settings file written while a workstation's save makes the file it found missing is
// kept: the save names its database in that file's DBname line, and every other line stays.
TEST_F(SettingsFileOnShareTest, AFileWrittenWhileASaveMakesANewOneIsPointedNotReplaced) {
    // The other workstation's save makes its work folder once it found no file ...
    const int held =
        share_->holdCall(SimulatedShare::Call::MakeFolder, QStringLiteral("*/.vesk-save-"), 1);
    TestProcess saving(QStringLiteral("SettingsSaveProcess.SavesTheDatabaseName"));
    saving.setVariable(QString::fromLatin1(kSaveFolderVariable), folder_);
    ASSERT_TRUE(saving.start());
    while (!share_->callHeld(held) && saving.running())
        QThread::yieldCurrentThread();
    ASSERT_TRUE(share_->callHeld(held));
    // ... while the administrator writes the file on the server (the held call keeps the
    // folder on the share to itself meanwhile).
    QFile file(share_->backingPath(QStringLiteral("program/praxis.ini")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kSettings);
    file.close();
    share_->releaseCall(held);
    EXPECT_TRUE(saving.passes());
    EXPECT_EQ(read(), QByteArray("DBname=station.mdb\r\nMasterCode=4711\r\nChangeLog=1\r\n"));
    EXPECT_EQ(entries(), QStringList{"praxis.ini"});
}

TEST_F(SettingsFileOnShareTest, ASaveWhoseClaimFailsIsToldAndLeavesNothing) {
    write(kSettings);
    core::gDBName = QStringLiteral("other.mdb");
    share_->failCall(SimulatedShare::Call::Lock, QStringLiteral("*/.vesk-claim"), 1);
    {
        PromptScript prompts;
        prompts.expectMessage("Error while saving the file \"" + ownFile() + "\"");
        core::WriteIniFile(ownFile());
        EXPECT_TRUE(prompts.shown().at(0).text.contains("can't be reached"));
    }
    share_->clearCallRules();
    EXPECT_EQ(read(), QByteArray(kSettings));
    EXPECT_EQ(entries(), QStringList{"praxis.ini"});
}

TEST_F(SettingsFileOnShareTest, ASaveWhoseRenameAnswerWasLostIsSavedWhereItWasDoneAndToldWhereNot) {
    using Outcome = SimulatedShare::Outcome;
    for (const Outcome outcome : {Outcome::CarriedOutAnswerLost, Outcome::NotCarriedOut}) {
        const bool done = outcome == Outcome::CarriedOutAnswerLost;
        SCOPED_TRACE(done ? "done" : "not done");
        write(kSettings);
        core::gDBName = QStringLiteral("other.mdb");
        share_->failCall(SimulatedShare::Call::Rename, QStringLiteral("praxis.ini"), 1, 1,
                         SimulatedShare::Then::ShareStaysUp, outcome);
        {
            PromptScript prompts;
            if (!done)
                prompts.expectMessage("Error while saving the file \"" + ownFile() + "\"");
            core::WriteIniFile(ownFile());
        }
        share_->clearCallRules();
        EXPECT_EQ(read(), done
                              ? QByteArray("DBname=other.mdb\r\nMasterCode=4711\r\nChangeLog=1\r\n")
                              : QByteArray(kSettings));
        EXPECT_EQ(entries(), QStringList{"praxis.ini"});
    }
}

// A share that keeps the name of a deleted file while it is open (an NFS client, an SMB server)
// still lets a save remove its work folder, and the work folder an earlier save left.
TEST_F(SettingsFileOnShareTest, ASaveLeavesNoWorkFolderWhereTheShareKeepsOpenDeletedFiles) {
    share_->hideOpenDeletedFiles(true);
    for (const bool earlierLeftOne : {false, true}) {
        SCOPED_TRACE(earlierLeftOne ? "an earlier save left one" : "a save");
        write(kSettings);
        if (earlierLeftOne) {
            os::WorkFolder left;
            ASSERT_TRUE(left.make(folder_, QStringLiteral("save"), nullptr));
            left.letGo();
        }
        core::gDBName = QStringLiteral("other.mdb");
        PromptScript prompts;
        core::WriteIniFile(ownFile());
        EXPECT_EQ(prompts.messages(), QStringList());
        EXPECT_TRUE(read().startsWith("DBname=other.mdb\r\n"));
        EXPECT_EQ(entries(), QStringList{"praxis.ini"});
    }
}

TEST_F(SettingsFileOnShareTest,
       ANewFileWhoseNamingAnswerWasLostIsTakenWhereItWasDoneAndToldWhereNot) {
    share_->forEachFailedNaming(QStringLiteral("praxis.ini"), [this](bool done) {
        {
            PromptScript prompts;
            prompts.expectMessage("could not be found");
            if (!done)
                prompts.expectMessage("Error while saving the file \"" + ownFile() + "\"");
            EXPECT_TRUE(core::ReadIniFile(ownFile()));
        }
        EXPECT_EQ(entries(), done ? QStringList{"praxis.ini"} : QStringList());
        if (done) {
            EXPECT_EQ(read(), QByteArray("DBname=praxis.mdb\r\n"));
        }
        QFile::remove(ownFile());
    });
}

}  // namespace
