#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "config/definition_ids.h"
#include "config/definition_save.h"
#include "core/db_connection.h"
#include "core/new_database.h"
#include "core/schema_update.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "refdata/definition_stamp.h"
#include "support/prompt_script.h"
#include "support/test_process.h"

// A workstation that deletes a busy service and is killed while its appointments are
// being adapted: the deletion is stored, the id is not handed out again, and the next
// start finishes the adaptation with each note changed once.
namespace {

constexpr const char* kPathVariable = "VESK_TEST_SERVICE_DELETE_DATABASE";
constexpr int kUses = 20000;

config::ResourceDefinitions withoutServiceSeven(db::Database& database) {
    config::ResourceDefinitions set;
    set.methods.resize(8);
    set.methods[1].Name = QStringLiteral("Massage");
    set.deletedServices = {{7, QStringLiteral("Lymph")}};
    set.resourcesStamp = refdata::readDefinitionStamp(database, refdata::kResourcesQuery);
    set.methodsStamp = refdata::readDefinitionStamp(database, refdata::kMethodsQuery);
    return set;
}

// The other workstation: saves the services without service 7, as the editor's Save does.
TEST(ServiceDeletingProcess, SavesWithoutServiceSeven) {
    const QString path = qEnvironmentVariable(kPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the workstation of AServiceDeleteKilledInTheMiddle";
    db::Database database;
    database.open(path);
    const config::SaveOutcome outcome =
        config::saveResourceDefinitions(database, withoutServiceSeven(database));
    EXPECT_TRUE(outcome.saved()) << outcome.error.toStdString();
}

qint64 count(db::Database& database, const QString& sql) {
    return db::connectionOf(database).scalar(sql).integer;
}

TEST(AServiceDeleteKilledInTheMiddle, IsFinishedByTheNextStartWithEachNoteChangedOnce) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    core::CreateNewDatabase(path, {});
    {
        db::Database database;
        database.open(path);
        db::Transaction transaction(database);
        database.execute("DELETE FROM Untersuchungen");
        database.execute("DELETE FROM Termine");
        db::connectionOf(database).exec(
            QStringLiteral("INSERT INTO Untersuchungen (Kennummer, Name, kurz) VALUES "
                           "(1, 'Massage', 'M'), (7, 'Lymph', 'L')"));
        db::connectionOf(database).exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) INSERT INTO Termine (Resources, Info) SELECT "
                           "CASE i % 2 WHEN 0 THEN 'D1;U7;U1;' ELSE 'U7;' END, 'n' FROM n")
                .arg(kUses));
        database.execute("INSERT INTO Termine (Resources, Info) VALUES ('U17;', 'other')");
        transaction.commit();
    }

    TestProcess workstation(QStringLiteral("ServiceDeletingProcess.SavesWithoutServiceSeven"));
    workstation.setVariable(kPathVariable, path);
    ASSERT_TRUE(workstation.start());
    db::Database database;
    database.open(path);
    const QString holding =
        QStringLiteral("SELECT count(*) FROM Termine WHERE instr(Resources, 'U7;') > 0");
    // Once a first part is done, this workstation takes the write lock after the other's
    // current transaction and kills it while it waits for the next.
    while (count(database, QStringLiteral("SELECT riu_uses FROM tbl_resource_item_uses "
                                          "WHERE riu_item = 'U7;'")) >= kUses) {
        ASSERT_TRUE(workstation.running()) << "ended before any part was done";
    }
    {
        db::Transaction hold(database);
        const qint64 left = count(database, holding);
        ASSERT_GT(left, 0) << "the adaptation ended before the kill";
        ASSERT_LT(left, kUses);
        ASSERT_TRUE(workstation.kill());
    }
    // The deletion is stored and recorded; the id stays taken while appointments name it.
    EXPECT_EQ(count(database, "SELECT count(*) FROM Untersuchungen WHERE Kennummer = 7"), 0);
    EXPECT_EQ(count(database, "SELECT count(*) FROM tbl_item_removals"), 1);
    EXPECT_TRUE(config::methodIdInUse(database, 7));
    database.close();

    // The next start, on any workstation, finishes it without a word.
    core::ResetDbConnectionState();
    ASSERT_TRUE(core::gDB_Open(path, true));
    {
        PromptScript noBox;
        core::UpdateMDB();
    }
    core::ResetDbConnectionState();

    database.open(path);
    EXPECT_EQ(count(database, holding), 0);
    EXPECT_EQ(count(database,
                    "SELECT count(*) FROM Termine WHERE Resources IN ('D1;U1;', '') "
                    "AND Info = 'n Lymph'"),
              kUses);
    EXPECT_EQ(count(database,
                    "SELECT count(*) FROM Termine WHERE Resources = 'U17;' AND "
                    "Info = 'other'"),
              1);
    EXPECT_EQ(count(database, "SELECT count(*) FROM tbl_item_removals"), 0);
    EXPECT_FALSE(config::methodIdInUse(database, 7));
}

}  // namespace
