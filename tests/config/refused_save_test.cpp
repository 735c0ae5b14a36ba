/*
 * Each test lets a second process save as another workstation while an editor holds changes of its
 * own, then checks that the editor's save is refused. otherStationSaves runs
 * OtherStationProcess.SavesItsDefinitions in a child process with the database path in an
 * environment variable; without that variable the test skips itself, so in a normal run it does
 * nothing. named() puts a model array into the "id|name" form of rows(), so the model is compared
 * directly with the table.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "config/definition_save.h"
#include "config/frm_pages_config.h"
#include "config/frm_resource_config.h"
#include "config_fixture.h"
#include "platform/db/database.h"
#include "refdata/reference_loader.h"
#include "support/other_station_definitions.h"
#include "support/test_process.h"

// A save that another workstation's change refuses leaves the program's model as the tables
// hold it: the windows opened afterwards show no definition that nobody stored.
namespace {

// The child finds the database through this variable; an empty value means the test is not running
// as the child.
constexpr const char* kPathVariable = "VESK_TEST_OTHER_STATION_DATABASE";

// The other workstation loads the definitions, adds resource 4 "Sono", renames page 1
// "Theirs", and saves both through the editors' saves.
TEST(OtherStationProcess, SavesItsDefinitions) {
    const QString path = qEnvironmentVariable(kPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of the refused saves";
    db::Database database;
    database.open(path);
    test_support::loadDefinitions(database);
    QList<refdata::ResourceRec> resources = refdata::gResources;
    // Ids are list indexes, so the list grows to five entries to hold id 4.
    resources.resize(5);
    resources[4].Name = QStringLiteral("Sono");
    resources[4].Type = 3;
    QList<refdata::PageRec> pages = refdata::gPages;
    pages[1].Name = QStringLiteral("Theirs");
    ASSERT_TRUE(test_support::saveResources(database, resources));
    // The stamp comes from the definitions just loaded, so nothing has changed since then and this
    // save goes through.
    ASSERT_TRUE(
        config::savePageDefinitions(database, {pages, 2, refdata::gReferenceModel.gPagesStamp})
            .saved());
}

class RefusedSaveTest : public ConfigWindowTest {
  protected:
    void otherStationSaves() {
        TestProcess other(QStringLiteral("OtherStationProcess.SavesItsDefinitions"));
        other.setVariable(kPathVariable, data.path());
        ASSERT_TRUE(other.start());
        // The child must finish and pass within 60000 ms.
        ASSERT_TRUE(other.passes(60000));
    }
    // The named entries of a model array, as "id|name" like rows() gives the tables.
    template <typename Rec>
    static QStringList named(const QList<Rec>& items) {
        QStringList entries;
        // The index is the id; entries with an empty name are left out, as ids with no row are
        // missing from the table.
        for (int id = 0; id < items.size(); ++id) {
            if (!items.at(id).Name.isEmpty())
                entries << QStringLiteral("%1|%2").arg(id).arg(items.at(id).Name);
        }
        return entries;
    }
    void refuseSave(QPushButton* save, const char* table) {
        PromptScript prompts;
        prompts.expectMessage("Do you want to save the new settings?", ui::vbOK)
            .expectMessage(QStringLiteral("Another workstation has changed the table \"%1\"")
                               .arg(QString::fromLatin1(table)),
                           ui::vbOK);
        save->click();
    }
};

TEST_F(RefusedSaveTest, ARefusedResourceSaveLeavesTheStoredResourcesInTheModel) {
    config::FrmResourceConfig& editor = config::frmResourceConfig();
    editor.ShowResource(-1);
    editor.btnNeu->click();
    // The editor's new resource takes id 4, the same id the other workstation stores as "Sono".
    ASSERT_EQ(editor.mResIndex, 4);
    editor.tbResourceName->setText(QStringLiteral("Laser"));
    otherStationSaves();
    refuseSave(editor.btnSave, "DocRooms");
    EXPECT_TRUE(editor.isVisible());
    // The editor keeps its unsaved work after the refusal.
    EXPECT_EQ(editor.mResources[4].Name, "Laser");
    const QStringList stored = rows("SELECT Kennummer, Name FROM DocRooms ORDER BY Kennummer");
    EXPECT_EQ(stored, (QStringList{"1|Dr. Adler", "2|Dr. Berg", "3|Room A", "4|Sono"}));
    EXPECT_EQ(named(refdata::gResources), stored);
    // The next opening starts from the stored resources and their stamp: its save goes through.
    editor.btnClose->click();
    editor.ShowResource(-1);
    PromptScript prompts;
    prompts.expectMessage("Do you want to save the new settings?", ui::vbOK);
    editor.btnSave->click();
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(RefusedSaveTest, ARefusedPageSaveLeavesTheStoredPagesInTheModelAndTheCalendar) {
    window().Show_PageArrayPage(0);
    config::FrmPagesConfig& editor = config::frmPagesConfig();
    editor.ShowResource(-1, 0);
    // The new page, id 2, exists only in the editor; after the refusal neither the table nor the
    // model has it.
    editor.btnNewPage->click();
    otherStationSaves();
    refuseSave(editor.btnSave, "Pages");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.mPages.value(2).Name, " (unnamed)");
    const QStringList stored = rows("SELECT Kennummer, Name FROM Pages ORDER BY Kennummer");
    EXPECT_EQ(stored, (QStringList{"0|Day", "1|Theirs"}));
    EXPECT_EQ(named(refdata::gPages), stored);
}

}  // namespace
