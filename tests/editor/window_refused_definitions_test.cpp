/*
 * Simulates a resource save that another workstation refuses by changing the table first. The
 * second process runs this test binary's AddsAResource test, which stores resource 3 "Sono" in the
 * shared database. The main test has meanwhile left the unsaved "Laser" at the same index in the
 * config window. After the refused save, the appointment window must list the stored "Sono" for
 * resource 3.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "config/definition_save.h"
#include "config/frm_resource_config.h"
#include "refdata/reference_loader.h"
#include "support/other_station_definitions.h"
#include "support/prompt_script.h"
#include "support/test_process.h"
#include "window_fixture.h"

// After a resource save that another workstation's change refused, the appointment window
// offers the resources that are stored, never the refused working copy's.
namespace {

// Carries the database path to the other workstation's process; in an ordinary run it is unset, so
// AddsAResource skips.
constexpr const char* kPathVariable = "VESK_TEST_OTHER_RESOURCES_DATABASE";

// The other workstation adds resource 3 "Sono" through the editor's save.
TEST(OtherResourcesProcess, AddsAResource) {
    const QString path = qEnvironmentVariable(kPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of the refused resource save";
    db::Database database;
    database.open(path);
    test_support::loadDefinitions(database);
    QList<refdata::ResourceRec> resources = refdata::gResources;
    // Growing the list to four entries puts the new resource at index 3, the same index the main
    // test's new resource takes, so the two workstations collide.
    resources.resize(4);
    resources[3].Name = QStringLiteral("Sono");
    ASSERT_TRUE(test_support::saveResources(database, resources));
}

// The appointment window over resources 1 "Dr. Adler" and 2 "Dr. Berg" (and an operator),
// loaded from the database the way the program loads them.
class RefusedDefinitionsTest : public EditorWindowTest {
  protected:
    void installModel() override {
        data.row("DocRooms", {{"Kennummer", 1}, {"Name", "Dr. Adler"}, {"Type", 0}})
            .row("DocRooms", {{"Kennummer", 2}, {"Name", "Dr. Berg"}, {"Type", 0}})
            .row("Pages", {{"Kennummer", 0},
                           {"Name", "Day"},
                           {"Resources", "D1;D2;"},
                           {"page_order_id", 1},
                           {"TableTimeDiff", 15}})
            .row("Bearbeiter", {{"Kennummer", 1}, {"Name", "Anna"}, {"Kurz", "an"}});
        refdata::setLoadEnvironment(data.environment());
        // Loading runs under a prompt script that expects no message.
        PromptScript quiet;
        refdata::FillResourceArrays();
    }
    void TearDown() override {
        // Cleared so that later tests do not load reference data from this test's database.
        refdata::setLoadEnvironment({});
        EditorWindowTest::TearDown();
    }
};

TEST_F(RefusedDefinitionsTest, TheAppointmentWindowOffersOnlyStoredResources) {
    config::FrmResourceConfig& resources = config::frmResourceConfig();
    resources.ShowResource(-1);
    resources.btnNeu->click();
    ASSERT_EQ(resources.mResIndex, 3);
    resources.tbResourceName->setText(QStringLiteral("Laser"));

    TestProcess other(QStringLiteral("OtherResourcesProcess.AddsAResource"));
    other.setVariable(kPathVariable, data.path());
    ASSERT_TRUE(other.start());
    // Waits up to 60000 ms, so "Sono" is stored before the save below runs.
    ASSERT_TRUE(other.passes(60000));
    {
        PromptScript prompts;
        // The save is confirmed first; then the refusal for "DocRooms" is acknowledged.
        prompts.expectMessage("Do you want to save the new settings?", ui::vbOK)
            .expectMessage("Another workstation has changed the table \"DocRooms\"", ui::vbOK);
        resources.btnSave->click();
    }

    editor::FrmTerminsuche& w = window();
    w.CreateTermin(QStringLiteral("10:00"), QStringLiteral("10:30"), QStringLiteral("11.03.2026"),
                   QString(), -1, -1, 0, 0);
    // Resource 3 must exist and carry the stored name, not the working copy's "Laser".
    ASSERT_NE(w.chkDocRoom(3), nullptr);
    EXPECT_EQ(w.chkDocRoom(3)->text(), "Sono");
}

}  // namespace
