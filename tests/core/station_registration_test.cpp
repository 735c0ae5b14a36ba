#include "core/station_registration.h"

#include <gtest/gtest.h>

#include "core/shutdown_request.h"
#include "core/table_checks.h"
#include "platform/db/file/login_lock.h"
#include "platform/vb/conversions.h"
#include "program_database.h"
#include "support/prompt_script.h"

namespace {

class StationRegistrationTest : public ProgramDatabaseTest {
  protected:
    vb::Variant station(const QString& machineName, const QString& column) {
        return core::gDB
            .openRecordset(QStringLiteral("SELECT * FROM Stations WHERE MachineName = ?"),
                           db::RecordsetType::Snapshot, {machineName})
            .value(column);
    }
};

TEST_F(StationRegistrationTest, ANewWorkstationGetsItsRowLoggedIn) {
    const QString name = QStringLiteral("empfang-links.praxis-am-markt.example");  // 38 characters
    PromptScript prompts;
    const qint32 id = core::GetStationPreferences(name);
    EXPECT_GT(id, 0);
    EXPECT_EQ(vb::CLng(station(name, QStringLiteral("Kennummer"))), id);
    EXPECT_EQ(vb::CStr(station(name, QStringLiteral("Name"))), name.left(20));
    EXPECT_EQ(vb::CInt(station(name, QStringLiteral("StartupForm"))), 1);
    EXPECT_DOUBLE_EQ(station(name, QStringLiteral("LoginDate")).toDouble(), vb::Now());
    EXPECT_EQ(core::gStartupForm, 1);
    EXPECT_EQ(core::gStationDisplayName, name.left(20));
    EXPECT_TRUE(prompts.shown().empty());

    // The next start finds the same row, whatever the case of the name.
    EXPECT_EQ(core::GetStationPreferences(name.toUpper()), id);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Stations")), 1);
}

TEST_F(StationRegistrationTest, TheRowsOptionsAreRead) {
    core::gDB.execute(QStringLiteral(
        "INSERT INTO Stations (MachineName, Name, ReadOnly, TableAutosizeRows, TableMergeRows, "
        "StartupForm, VisiblePages, ShowBirthdays_on_startup, DB_keep_closed) "
        "VALUES ('PC1', 'Front desk', True, True, False, -9, '  P2;P11;  ', True, False)"));
    PromptScript prompts;
    core::GetStationPreferences(QStringLiteral("PC1"));
    EXPECT_EQ(core::gStationDisplayName, "Front desk");
    EXPECT_TRUE(core::gReadOnly);
    EXPECT_TRUE(core::gTableAutosizeRows);
    EXPECT_FALSE(core::gTableMergeRows);
    EXPECT_EQ(core::gStartupForm, -9);
    EXPECT_EQ(core::gVisiblePages, "P2;P11;");
    EXPECT_TRUE(core::gShowBirthdaysOnStartup);
    EXPECT_FALSE(core::gDB_keep_closed);
}

TEST_F(StationRegistrationTest, LogoutClearsTheLoginAndANewStartLogsTheOldRowOut) {
    PromptScript prompts;
    core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
    // The restarted program registers under another name: the old row is logged out.
    core::gStationId = core::GetStationPreferences(QStringLiteral("anna@PC1"));
    EXPECT_TRUE(station(QStringLiteral("PC1"), QStringLiteral("LoginDate")).isNull());
    EXPECT_FALSE(station(QStringLiteral("anna@PC1"), QStringLiteral("LoginDate")).isNull());
    core::StationLogout();
    EXPECT_TRUE(station(QStringLiteral("anna@PC1"), QStringLiteral("LoginDate")).isNull());
}

TEST_F(StationRegistrationTest, LogoutWithoutADatabaseDoesNothing) {
    core::ResetDbConnectionState();
    core::gStationId = 3;
    PromptScript prompts;
    core::StationLogout();
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(StationRegistrationTest, MissingOptionColumnsAreAddedAfterTheRowIsSaved) {
    core::gDB.execute(QStringLiteral("ALTER TABLE Stations DROP COLUMN DB_keep_closed"));
    core::gDB.execute(QStringLiteral("ALTER TABLE Stations DROP COLUMN StartupForm"));
    core::gStartupForm = -3;
    PromptScript prompts;  // the columns are added without a message
    const qint32 id = core::GetStationPreferences(QStringLiteral("PC2"));
    EXPECT_GT(id, 0);
    EXPECT_EQ(core::gStartupForm, 1);
    EXPECT_TRUE(core::FieldExists(QStringLiteral("Stations"), QStringLiteral("DB_keep_closed")));
    EXPECT_TRUE(core::FieldExists(QStringLiteral("Stations"), QStringLiteral("StartupForm")));
    EXPECT_FALSE(station(QStringLiteral("PC2"), QStringLiteral("LoginDate")).isNull());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(StationRegistrationTest, AMissingTableIsReported) {
    core::gDB.execute(QStringLiteral("DROP TABLE Stations"));
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly(
        "The table \"Stations\" could not be found in the database.\nNo workstation settings "
        "available."));
    EXPECT_EQ(core::GetStationPreferences(QStringLiteral("PC1")), 0);
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
}

TEST_F(StationRegistrationTest, ApostrophesAndLongNamesFindTheirRowAgain) {
    PromptScript prompts;
    for (const QString& name :
         {QStringLiteral("o'neil@PC1"),
          QStringLiteral("anna.beispiel@arbeitsplatz-empfang-links.praxis.example.org")}) {
        SCOPED_TRACE(name.toStdString());
        const qint32 id = core::GetStationPreferences(name);
        EXPECT_GT(id, 0);
        EXPECT_EQ(core::GetStationPreferences(name), id);
        EXPECT_EQ(vb::CStr(station(name.left(50), QStringLiteral("MachineName"))), name.left(50));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Stations")), 2);
    EXPECT_TRUE(prompts.shown().empty());
}

// The registration takes the lock beside the database that shows that this program runs with
// its row, before the login is saved, and holds it until the logout: the row of an earlier start
// of the run, logged out by a new registration, and the row logged out at the end are free, and
// read as ended for the login noted (their lock could be tested from elsewhere), never as
// unknown. This process's own login is its own, no other's.
TEST_F(StationRegistrationTest, TheLoginHoldsItsLockUntilTheLogout) {
    PromptScript prompts;
    using Sign = db::LoginSigns::Sign;
    core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
    const qint32 first = core::gStationId;
    const vb::OleDate firstLogin = core::gLoginDate;
    {
        db::LoginSigns signs(path_, true);
        EXPECT_EQ(signs.of(first, firstLogin), Sign::Own);
        EXPECT_TRUE(signs.held().isEmpty());
    }
    core::gStationId = core::GetStationPreferences(QStringLiteral("anna@PC1"));
    const qint32 second = core::gStationId;
    const vb::OleDate secondLogin = core::gLoginDate;
    {
        db::LoginSigns signs(path_, true);
        EXPECT_EQ(signs.of(first, firstLogin), Sign::Ended);
        EXPECT_EQ(signs.of(second, secondLogin), Sign::Own);
    }
    core::StationLogout();
    db::LoginSigns signs(path_, true);
    EXPECT_EQ(signs.of(second, secondLogin), Sign::Ended);
    EXPECT_EQ(signs.of(second + 1, secondLogin), Sign::Unknown);  // no login noted there
}

}  // namespace
