#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/program_database.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "file_tree.h"
#include "platform/os/share_retry.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/scope_guard.h"
#include "settings/desktop_entry.h"
#include "settings/desktop_shortcut.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"
#include "support/share_returns_at_prompt.h"
#include "support/simulated_share.h"

namespace {

// The settings window of an installation in one folder (program, settings file,
// database), with launchers going into a temporary desktop and autostart folder and the
// program's end counted.
class SettingsFilesTest : public ProgramDatabaseTest {
  protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        core::InitGlobalTexts();
        program_ = folder_.path();
        core::setProgramFilePath(program_ + "/vesk");
        core::gAppPath = program_ + '/';
        core::gDBName = QStringLiteral("vesk.mdb");
        file_tree::write(program_ + "/vesk", "program");
        file_tree::write(program_ + "/vesk.ini", "DBname=vesk.mdb\r\n");
        file_tree::write(program_ + "/help/index.htm", "help");
        core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
        settings::setSpecialFolderResolver([this](int csidl) {
            return home_.filePath(csidl == settings::kFolderDesktop ? "Desktop" : "autostart");
        });
        settings::setStartRunner([] {});
        core::setProcessEnd([this] { ++ends_; });
    }
    void TearDown() override {
        settings::resetSettingsWindow();
        ui::resetFormRegistry();
        settings::setSpecialFolderResolver(nullptr);
        core::resetProgramEnd();
        core::setProgramFilePath(QString());
        core::resetSettingsFile();
        core::resetTexts();
        ProgramDatabaseTest::TearDown();
    }
    // The program a launcher runs; "" when there is none.
    QString launcherTarget(const char* folder) const {
        const int csidl = QLatin1String(folder) == QLatin1String("Desktop")
                              ? settings::kFolderDesktop
                              : settings::kFolderStartup;
        QFile file(settings::GetSpecialFolderPath(csidl) + "/Vesk.desktop");
        settings::DesktopEntry entry;
        if (!file.open(QIODevice::ReadOnly) || !entry.parse(QString::fromUtf8(file.readAll())))
            return QString();
        return settings::splitDesktopCommandLine(entry.value("Exec")).value(0);
    }
    settings::FrmVorgaben& window() {
        settings::ShowSettingsWindow(settings::kTabGeneral);
        return settings::frmVorgaben();
    }
    // Chooses the network folder through the search button.
    void chooseTarget(settings::FrmVorgaben& w, const QString& folder) {
        PromptScript prompts;
        prompts.expectFolder("Target path in the network.", folder);
        QTest::mouseClick(w.btnSearchNetworkExePath, Qt::LeftButton);
    }

    QString program_;
    QTemporaryDir home_;
    QTemporaryDir network_;
    int ends_ = 0;
};

TEST_F(SettingsFilesTest, TheLauncherBoxesCreateAndRemoveTheProgramsLaunchers) {
    settings::FrmVorgaben& w = window();
    {
        PromptScript prompts;
        prompts.expectMessage(
            PromptScript::exactly("Do you want to create a desktop shortcut for \"Vesk\"?"));
        prompts.expectMessage("to start automatically when the computer starts");
        QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
        QTest::mouseClick(w.chkCreateAutostartLink, Qt::LeftButton);
        EXPECT_EQ(prompts.shown().at(0).title, "Create shortcut");
        EXPECT_EQ(prompts.shown().at(1).title, "Autostart aktivieren");
    }
    EXPECT_EQ(launcherTarget("Desktop"), program_ + "/vesk");
    EXPECT_EQ(launcherTarget("autostart"), program_ + "/vesk");
    {
        PromptScript prompts;
        prompts.expectMessage("\"Vesk.desktop\" from your desktop?", ui::vbOK);
        QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
    }
    EXPECT_EQ(launcherTarget("Desktop"), QString());
    EXPECT_EQ(launcherTarget("autostart"), program_ + "/vesk");
}

TEST_F(SettingsFilesTest, RefusingTheLauncherLeavesTheBoxClearWithoutARemovalQuestion) {
    settings::FrmVorgaben& w = window();
    PromptScript prompts;
    prompts.expectMessage("desktop shortcut", ui::vbCancel);
    QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
    EXPECT_FALSE(w.chkCreateDesktopLink->isChecked());
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(home_.filePath("Desktop")));
}

TEST_F(SettingsFilesTest, TheInstallationMovesIntoTheFolderAndTheProgramEnds) {
    settings::FrmVorgaben& w = window();
    EXPECT_FALSE(w.btnMoveInstallationToNetwork->isVisible());
    chooseTarget(w, network_.path());
    EXPECT_EQ(w.tbNetworkExePath->text(), network_.path() + '/');
    ASSERT_TRUE(w.btnMoveInstallationToNetwork->isVisible());

    PromptScript prompts;
    prompts.expectMessage("Do you want to move the \"Vesk\" installation from\n" + program_ +
                          "\nto...\n" + network_.path() + '/');
    prompts.expectMessage("create the desktop and autostart shortcuts", ui::vbOK);
    prompts.expectMessage(PromptScript::exactly(
        "To use the moved installation, you must terminate \"Vesk\". You can restart Vesk with "
        "the shortcut on your desktop.\n\nVesk will now terminate."));
    QTest::mouseClick(w.btnMoveInstallationToNetwork, Qt::LeftButton);

    EXPECT_EQ(file_tree::entries(network_.path()),
              QStringList({"help", "help/index.htm", "vesk", "vesk.ini", "vesk.mdb"}));
    EXPECT_EQ(launcherTarget("Desktop"), network_.path() + "/vesk");
    EXPECT_EQ(launcherTarget("autostart"), network_.path() + "/vesk");
    EXPECT_EQ(w.tbDBName->text(), network_.path() + "/vesk.mdb");
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(core::gDBIsOpen);
    // The old installation is whole and this workstation is no longer logged in to it.
    ASSERT_TRUE(core::gDB_Open(path_, true));
    EXPECT_TRUE(
        value("SELECT LoginDate FROM Stations WHERE MachineName = 'PC1'", "LoginDate").isNull());
}

TEST_F(SettingsFilesTest, AMoveThatFailsHalfWayWritesNothingAndTheProgramGoesOn) {
    settings::FrmVorgaben& w = window();
    chooseTarget(w, network_.path());
    // A damaged page of a table that the move itself does not read: the program files
    // are copied, then the check of the copied database fails.
    core::gDB.execute("CREATE TABLE Junk (Kennummer COUNTER, Note TEXT(200))");
    for (int i = 0; i < 200; ++i)
        core::gDB.execute("INSERT INTO Junk (Note) VALUES (?)",
                          {QString(150, QChar('a' + i % 26))});
    QFile database(path_);
    ASSERT_TRUE(database.open(QIODevice::ReadWrite));
    database.seek(16);
    const QByteArray size = database.read(2);
    const qint64 pageSize = (uchar(size[0]) << 8 | uchar(size[1])) == 1
                                ? 65536
                                : (uchar(size[0]) << 8 | uchar(size[1]));
    database.seek(database.size() - pageSize);
    database.write(QByteArray(16, '\xff'));
    database.close();

    PromptScript prompts;
    prompts.expectMessage("Do you want to move");
    prompts.expectMessage("could not be copied to the target folder");
    QTest::mouseClick(w.btnMoveInstallationToNetwork, Qt::LeftButton);
    EXPECT_EQ(prompts.shown().back().title, "Move installation");
    EXPECT_EQ(file_tree::entries(network_.path()), QStringList());
    EXPECT_EQ(ends_, 0);
    EXPECT_TRUE(core::gDBIsOpen);
    EXPECT_TRUE(settings::frmVorgabenLoaded());
    EXPECT_EQ(launcherTarget("Desktop"), QString());
}

TEST_F(SettingsFilesTest, TargetsThatCantTakeTheInstallationAreRefusedBeforeAnythingIsWritten) {
    settings::FrmVorgaben& w = window();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    };
    const QString other = network_.filePath("other");
    const Case cases[] = {
        {"missing folder", [&] { w.tbNetworkExePath->setText(other); },
         "The selected directory doesn't exist."},
        {"another installation's settings",
         [&] {
             file_tree::write(other + "/vesk.ini", "DBname=x.mdb");
             w.tbNetworkExePath->setText(other);
         },
         "There is already an installation of \"Vesk\""},
        {"the program folder itself", [&] { w.tbNetworkExePath->setText(program_); },
         "There is already an installation"},
        {"another workstation logged in",
         [&] {
             QDir(other).removeRecursively();
             QDir().mkpath(other);
             core::gDB.execute(
                 "INSERT INTO Stations (MachineName, LoginDate) VALUES ('PC2', Now())");
             w.tbNetworkExePath->setText(other);
         },
         "while other workstations are logged in:\n\nPC2"},
    };
    for (const Case& c : cases) {
        c.prepare();
        const QStringList before = file_tree::entries(network_.path());
        PromptScript prompts;
        prompts.expectMessage(c.message);
        w.btnMoveInstallationToNetwork_Click();
        EXPECT_EQ(file_tree::entries(network_.path()), before) << c.name;
        EXPECT_EQ(ends_, 0) << c.name;
    }
}

TEST_F(SettingsFilesTest, TheMoveIsOfferedOnlyForASelfContainedInstallation) {
    QFile::remove(program_ + "/vesk.ini");
    settings::FrmVorgaben& w = window();
    EXPECT_FALSE(w.btnSearchNetworkExePath->isEnabled());
    EXPECT_FALSE(w.tbNetworkExePath->isEnabled());
    EXPECT_FALSE(w.btnMoveInstallationToNetwork->isVisible());
}

// --- The launchers and the move on a network folder that drops -------------------------

// The settings window of the installation above, with this user's launcher folders and the
// move's target on a simulated share.
class SettingsFilesOnShareTest : public SettingsFilesTest {
  protected:
    void SetUp() override {
        SettingsFilesTest::SetUp();
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        settings::setSpecialFolderResolver([this](int csidl) {
            return share_->path(csidl == settings::kFolderDesktop ? "Desktop" : "autostart");
        });
    }
    void TearDown() override {
        os::setRetryPause(nullptr);
        settings::setSpecialFolderResolver(nullptr);
        share_.reset();
        SettingsFilesTest::TearDown();
    }
    QStringList desktopEntries() const {
        return QDir(share_->path("Desktop"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Sets the desktop box, which asks before it creates the launcher.
    void clickToCreate(settings::FrmVorgaben& w) {
        PromptScript prompts;
        prompts.expectMessage("Do you want to create a desktop shortcut", ui::vbOK);
        QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
    }

    std::unique_ptr<SimulatedShare> share_;
};

TEST_F(SettingsFilesOnShareTest, ALauncherSaveThatMeetsADropIsToldAndItsWorkFileGoesNextTime) {
    settings::FrmVorgaben& w = window();
    share_->failCall(SimulatedShare::Call::Rename, QStringLiteral("Vesk.desktop"), 1, 1,
                     SimulatedShare::Then::ShareDrops);
    {
        ShareReturnsAtPrompt prompts(*share_);
        prompts.expectMessage("Do you want to create a desktop shortcut", ui::vbOK);
        prompts.expectMessage(share_->path("Desktop/Vesk.desktop"));
        QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
        EXPECT_EQ(prompts.shown().back().title, "Error while creating a link");
        EXPECT_TRUE(prompts.shown().back().text.contains("network folder"));
    }
    share_->clearCallRules();
    EXPECT_EQ(desktopEntries().size(), 1u);  // the failed save's work file
    EXPECT_EQ(launcherTarget("Desktop"), QString());
    // The box is on without a launcher: setting it again creates the launcher and removes
    // the work file.
    {
        PromptScript prompts;
        QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
    }
    clickToCreate(w);
    EXPECT_EQ(desktopEntries(), QStringList{"Vesk.desktop"});
}

// A launcher whose save fails at any call on the file it is written under first is named in
// the box, not that hidden file, and so is the network folder that did not answer.
TEST_F(SettingsFilesOnShareTest, ALauncherThatCantBeSavedIsNamedInItsBox) {
    settings::FrmVorgaben& w = window();
    const SimulatedShare::Call calls[] = {SimulatedShare::Call::Create, SimulatedShare::Call::Write,
                                          SimulatedShare::Call::Sync, SimulatedShare::Call::Flush};
    for (const SimulatedShare::Call call : calls) {
        SCOPED_TRACE(int(call));
        share_->failCall(call, QStringLiteral("*/.vesk-save-"), 1, 1,
                         SimulatedShare::Then::ShareDrops);
        {
            ShareReturnsAtPrompt prompts(*share_);
            prompts.expectMessage("Do you want to create a desktop shortcut", ui::vbOK);
            prompts.expectMessage(PromptScript::exactly(
                core::LoadText(3851, {"%s1", share_->path("Desktop/Vesk.desktop"), "%s2",
                                      QString::fromLocal8Bit(std::strerror(EIO))})));
            QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
            ASSERT_EQ(prompts.shown().size(), 2u);
            EXPECT_EQ(prompts.shown().back().title, "Error while creating a link");
        }
        share_->clearCallRules();
        EXPECT_EQ(launcherTarget("Desktop"), QString());
        // The box stays on without a launcher: clear it for the next save.
        PromptScript prompts;
        QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
    }
}

// A move into a network folder lets the launchers start the moved program's copy on this
// computer's disk, made at once, told the network folder; the copy holds the moved program.
TEST_F(SettingsFilesOnShareTest, AMoveIntoTheNetworkFolderLetsTheLaunchersStartTheLocalCopy) {
    QTemporaryDir data;
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    const ui::ScopeExit restore([wasSet, before] {
        if (wasSet)
            qputenv("XDG_DATA_HOME", before);
        else
            qunsetenv("XDG_DATA_HOME");
    });
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    settings::FrmVorgaben& w = window();
    const QString target = share_->path("net");
    QDir().mkpath(target);
    chooseTarget(w, target);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to move");
        prompts.expectMessage("create the desktop and autostart shortcuts", ui::vbOK);
        prompts.expectMessage("You can restart Vesk with the shortcut on your desktop.");
        QTest::mouseClick(w.btnMoveInstallationToNetwork, Qt::LeftButton);
    }
    const QString copy = data.path() + "/vesk/programs/vesk";
    for (const int folder : {settings::kFolderDesktop, settings::kFolderStartup}) {
        QFile file(settings::GetSpecialFolderPath(folder) + "/Vesk.desktop");
        settings::DesktopEntry entry;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly) &&
                    entry.parse(QString::fromUtf8(file.readAll())));
        EXPECT_EQ(settings::splitDesktopCommandLine(entry.value("Exec")),
                  QStringList({copy, "--installation", target + '/'}));
        // The desktop changes into the launcher's folder first: one on this computer's disk.
        EXPECT_EQ(entry.value("Path"), data.path() + "/vesk/programs");
    }
    QFile moved(copy);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "program");
    EXPECT_EQ(ends_, 1);
}

// A move whose copied database can't be written on the share names the database where the
// user is to find it, in the folder chosen: not the hidden folder the copy is built in, nor
// the database it was copied from.
TEST_F(SettingsFilesOnShareTest, AMoveWhoseCopyCantBeLoggedOutNamesTheDatabaseInTheTarget) {
    settings::FrmVorgaben& w = window();
    const QString target = share_->path("net");
    QDir().mkpath(target);
    chooseTarget(w, target);
    // The first write of a file named so on the share: the copy's log-out of every workstation.
    share_->failCall(SimulatedShare::Call::Write, QStringLiteral("vesk.mdb"), 1, 1);
    PromptScript prompts;
    prompts.expectMessage("Do you want to move");
    prompts.expectMessage("could not be copied to the target folder");
    QTest::mouseClick(w.btnMoveInstallationToNetwork, Qt::LeftButton);
    const QString told = prompts.shown().back().text;
    EXPECT_TRUE(told.contains("\"" + target + "/vesk.mdb\"")) << told.toStdString();
    EXPECT_FALSE(told.contains(".vesk-")) << told.toStdString();
    EXPECT_FALSE(told.contains(program_)) << told.toStdString();
    // The reason is the network folder, not the database engine's words for a failed write.
    EXPECT_TRUE(told.contains("can't be reached")) << told.toStdString();
    EXPECT_FALSE(told.contains("disk I/O error")) << told.toStdString();
    share_->clearCallRules();
    EXPECT_EQ(file_tree::entries(target), QStringList());
    EXPECT_EQ(ends_, 0);
}

// A move that can't open an entry as it puts it in place, or can't write the list of the
// entries it puts there, names the file where the user is to find it, in the folder chosen,
// not the hidden folder the installation is built in; what it put in place is taken back.
TEST_F(SettingsFilesOnShareTest, AMoveThatCantPutItsEntriesInPlaceNamesTheTarget) {
    settings::FrmVorgaben& w = window();
    const QString target = share_->path("net");
    // The target holds a file of its own: the entries go in one by one, the settings file
    // after the help folder.
    file_tree::write(target + "/notes.txt", "mine");
    chooseTarget(w, target);
    struct Case {
        const char* what;
        SimulatedShare::Call call;
        const char* name;
        QString told;
    };
    const Case cases[] = {
        {"an entry can't be opened", SimulatedShare::Call::Open, "vesk.ini",
         "\"" + target + "/vesk.ini\""},
        {"the list of entries can't be written", SimulatedShare::Call::Create, ".vesk-entries",
         "\"" + target + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int rule = share_->failCall(c.call, QLatin1String(c.name), 1);
        PromptScript prompts;
        prompts.expectMessage("Do you want to move");
        prompts.expectMessage("could not be copied to the target folder");
        QTest::mouseClick(w.btnMoveInstallationToNetwork, Qt::LeftButton);
        EXPECT_EQ(share_->callsFailed(rule), 1u);
        share_->clearCallRules();
        const QString told = prompts.shown().back().text;
        EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        EXPECT_FALSE(told.contains(".vesk-")) << told.toStdString();
        EXPECT_EQ(file_tree::entries(target), QStringList{"notes.txt"});
        EXPECT_EQ(ends_, 0);
    }
}

TEST_F(SettingsFilesOnShareTest, ARemovalThatCantListOrReadTheLaunchersIsTold) {
    settings::FrmVorgaben& w = window();
    clickToCreate(w);
    ASSERT_EQ(desktopEntries(), QStringList{"Vesk.desktop"});
    struct Case {
        const char* what;
        SimulatedShare::Call call;
        const char* name;
        SimulatedShare::Then then;
        QString told;
    };
    const Case cases[] = {
        {"the folder can't be listed", SimulatedShare::Call::List, "Desktop",
         SimulatedShare::Then::ShareDrops, share_->path("Desktop")},
        {"the launcher can't be read", SimulatedShare::Call::Open, "Vesk.desktop",
         SimulatedShare::Then::ShareStaysUp, share_->path("Desktop/Vesk.desktop")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(w.chkCreateDesktopLink->isChecked());
        share_->failCall(c.call, QLatin1String(c.name), 1, 1, c.then);
        {
            ShareReturnsAtPrompt prompts(*share_);
            prompts.expectMessage(c.told);
            QTest::mouseClick(w.chkCreateDesktopLink, Qt::LeftButton);
            ASSERT_EQ(prompts.shown().size(), 1u);
            EXPECT_EQ(prompts.shown().back().title, "Error while editing a link");
        }
        share_->clearCallRules();
        // The launcher still starts the program.
        EXPECT_EQ(launcherTarget("Desktop"), program_ + "/vesk");
        clickToCreate(w);
    }
}

TEST_F(SettingsFilesOnShareTest, AMoveThatCantBeTakenBackSaysWhereAndTheNextMoveFinishesIt) {
    settings::FrmVorgaben& w = window();
    const QString target = share_->path("net");
    file_tree::write(target + "/notes.txt", "mine");
    chooseTarget(w, target);
    // The share drops as the program, the last entry, is put in place, and stays away.
    share_->failCall(SimulatedShare::Call::Rename, QStringLiteral("net/vesk"), 1, 1,
                     SimulatedShare::Then::ShareDrops);
    os::setRetryPause([] {});
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to move");
        prompts.expectMessage(
            "The installation could not be moved into the target folder completely:");
        QTest::mouseClick(w.btnMoveInstallationToNetwork, Qt::LeftButton);
        const QString told = prompts.shown().back().text;
        EXPECT_TRUE(told.contains("In \"" + target + "\" now: help, vesk.ini, vesk.mdb."))
            << told.toStdString();
        EXPECT_TRUE(told.contains("Whether \"vesk\" was moved")) << told.toStdString();
        EXPECT_TRUE(told.contains(target + "/vesk")) << told.toStdString();
    }
    share_->clearCallRules();
    share_->fail(SimulatedShare::Fail::Off);
    os::setRetryPause(nullptr);
    EXPECT_EQ(ends_, 0);
    EXPECT_TRUE(core::gDBIsOpen);

    // The next move into the folder takes out what this one left and finishes.
    PromptScript prompts;
    prompts.expectMessage("Do you want to move");
    prompts.expectMessage("create the desktop and autostart shortcuts", ui::vbCancel);
    prompts.expectMessage("To use the moved installation");
    QTest::mouseClick(w.btnMoveInstallationToNetwork, Qt::LeftButton);
    EXPECT_EQ(file_tree::entries(target),
              QStringList({"help", "help/index.htm", "notes.txt", "vesk", "vesk.ini", "vesk.mdb"}));
    EXPECT_EQ(ends_, 1);
}

}  // namespace
