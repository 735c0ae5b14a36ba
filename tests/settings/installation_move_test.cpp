#include "settings/installation_move.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "core/db_connection.h"
#include "core/program_database.h"
#include "core/program_file.h"
#include "core/settings_file.h"
#include "core/station_registration.h"
#include "file_tree.h"
#include "platform/db/database.h"

namespace {

constexpr const char* kLoginVariable = "VESK_TEST_MOVE_LOGIN_DATABASE";

const auto nobodyElse = [] { return QStringList(); };

// Another workstation that logs in to the database and stays logged in.
TEST(MoveLoginProcess, LogsIn) {
    const QString path = qEnvironmentVariable(kLoginVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the workstation that logs in during a move";
    ASSERT_TRUE(core::gDB_Open(path, true));
    EXPECT_GT(core::GetStationPreferences(QStringLiteral("PC5")), 0);
}

// An installation in one folder: the program, its settings file, the database (opened
// as the program's connection) and a help folder; and an empty network folder.
class InstallationMoveTest : public ProgramDatabaseTest {
  protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        program_ = folder_.path();
        core::setProgramFilePath(program_ + "/vesk");
        core::gAppPath = program_ + '/';
        file_tree::write(program_ + "/vesk", "program");
        file_tree::write(program_ + "/vesk.ini", "DBname=vesk.mdb\r\n");
        file_tree::write(program_ + "/help/index.htm", "help");
        core::gDB.execute(
            "INSERT INTO Stations (MachineName, Name, LoginDate) VALUES (?, ?, ?)",
            {QStringLiteral("PC2"), QStringLiteral("Empfang"), vb::Variant::fromDate(vb::Now())});
    }
    void TearDown() override {
        core::setProgramFilePath(QString());
        core::resetSettingsFile();
        ProgramDatabaseTest::TearDown();
    }
    QString program_;
    QTemporaryDir network_;
};

TEST_F(InstallationMoveTest, TheInstallationIsCopiedWithItsDatabaseAndNewSettings) {
    core::gMasterCode = QStringLiteral("4711");
    const settings::Installation installation = settings::CurrentInstallation();
    ASSERT_TRUE(settings::IsSelfContained(installation));
    const QStringList before = file_tree::entries(program_);

    const settings::InstallationCopyResult result =
        settings::CopyInstallation(installation, network_.path(), nobodyElse);
    ASSERT_TRUE(result.done) << result.error.toStdString();
    EXPECT_EQ(file_tree::entries(network_.path()),
              QStringList({"help", "help/index.htm", "vesk", "vesk.ini", "vesk.mdb"}));
    EXPECT_EQ(file_tree::read(network_.filePath("vesk")), "program");
    EXPECT_EQ(file_tree::read(network_.filePath("vesk.ini")),
              "DBname=vesk.mdb\r\nMasterCode=4711\r\n");
    db::Database copy;
    copy.open(network_.filePath("vesk.mdb"));
    const db::Recordset station =
        copy.openRecordset("SELECT Name, LoginDate FROM Stations WHERE MachineName = 'PC2'",
                           db::RecordsetType::Snapshot);
    EXPECT_EQ(station.value("Name").toString(), "Empfang");
    // Nobody works on the copy yet.
    EXPECT_TRUE(station.value("LoginDate").isNull());
    // The old installation stays as it was.
    EXPECT_EQ(file_tree::entries(program_), before);
    EXPECT_EQ(file_tree::read(program_ + "/vesk.ini"), "DBname=vesk.mdb\r\n");
}

TEST_F(InstallationMoveTest, ACopyThatFailsHalfWayWritesNothing) {
    settings::Installation installation = settings::CurrentInstallation();
    installation.database = program_ + "/broken.mdb";
    file_tree::write(installation.database, QByteArray(4096, 'x'));

    const settings::InstallationCopyResult result =
        settings::CopyInstallation(installation, network_.path(), nobodyElse);
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(file_tree::entries(network_.path()), QStringList());
}

TEST_F(InstallationMoveTest, OnlyAFolderThatHoldsProgramSettingsAndDatabaseIsSelfContained) {
    const settings::Installation whole = settings::CurrentInstallation();
    EXPECT_TRUE(settings::IsSelfContained(whole));
    file_tree::write(program_ + "/data/vesk.mdb", "");
    file_tree::write(network_.filePath("vesk.mdb"), "");
    const std::pair<const char*, QString settings::Installation::*> variants[] = {
        {"database in a subfolder", &settings::Installation::database},
        {"database elsewhere", &settings::Installation::database},
        {"no settings file", &settings::Installation::settingsFile},
    };
    const QString values[] = {program_ + "/data/vesk.mdb", network_.filePath("vesk.mdb"),
                              program_ + "/missing.ini"};
    for (int i = 0; i < 3; ++i) {
        settings::Installation installation = whole;
        installation.*variants[i].second = values[i];
        EXPECT_FALSE(settings::IsSelfContained(installation)) << variants[i].first;
    }
}

TEST_F(InstallationMoveTest, TargetsHoldingAnInstallationsFilesAreNamed) {
    const settings::Installation installation = settings::CurrentInstallation();
    EXPECT_EQ(settings::OccupiedNames(installation, network_.path()), QStringList());
    file_tree::write(network_.filePath("notes.txt"), "");
    EXPECT_EQ(settings::OccupiedNames(installation, network_.path()), QStringList());
    for (const char* name : {"vesk.exe", "vesk.ini", "help/x"})
        file_tree::write(network_.filePath(name), "");
    EXPECT_EQ(settings::OccupiedNames(installation, network_.path()),
              QStringList({"vesk.exe", "vesk.ini", "help"}));
}

TEST_F(InstallationMoveTest, AWorkstationThatLogsInDuringTheMoveStopsIt) {
    core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
    core::gDB.execute("UPDATE Stations SET LoginDate = Null WHERE MachineName = 'PC2'");
    const settings::Installation installation = settings::CurrentInstallation();
    // The first look, right before the database is copied, finds nobody; then PC5 logs
    // in, and the look before the copy is moved into place finds it.
    int looks = 0;
    const settings::InstallationCopyResult result =
        settings::CopyInstallation(installation, network_.path(), [&] {
            const QStringList others = settings::OtherLoggedInStations();
            if (looks++ == 0) {
                QProcess station;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(kLoginVariable, path_);
                station.setProcessEnvironment(environment);
                station.setProcessChannelMode(QProcess::ForwardedChannels);
                station.start(QCoreApplication::applicationFilePath(),
                              {"--gtest_filter=MoveLoginProcess.LogsIn"});
                EXPECT_TRUE(station.waitForFinished(60000));
                EXPECT_EQ(station.exitCode(), 0);
            }
            return others;
        });
    EXPECT_EQ(looks, 2);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.loggedIn, QStringList{"PC5"});
    EXPECT_EQ(file_tree::entries(network_.path()), QStringList());

    // One already logged in when the copy begins stops it before the database is copied.
    looks = 0;
    const settings::InstallationCopyResult early =
        settings::CopyInstallation(installation, network_.path(), [&] {
            ++looks;
            return settings::OtherLoggedInStations();
        });
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(early.loggedIn, QStringList{"PC5"});
    EXPECT_EQ(file_tree::entries(network_.path()), QStringList());
}

TEST_F(InstallationMoveTest, OtherLoggedInWorkstationsAreListed) {
    core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
    core::gDB.execute("INSERT INTO Stations (MachineName, Name) VALUES ('PC3', 'Labor')");
    core::gDB.execute(
        "INSERT INTO Stations (MachineName, Name, LoginDate) VALUES ('PC4', "
        "'PC4', Now())");
    EXPECT_EQ(settings::OtherLoggedInStations(), QStringList({"PC2 (Empfang)", "PC4"}));
    core::gDB.execute("UPDATE Stations SET LoginDate = Null WHERE MachineName <> 'PC1'");
    EXPECT_EQ(settings::OtherLoggedInStations(), QStringList());
}

}  // namespace
