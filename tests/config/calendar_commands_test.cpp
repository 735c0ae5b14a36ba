/*
 * Tests the calendar window's configuration commands. The menu entries open the page editor, the
 * resource editor and the list editor, and an administrator password guards them. A reload reads
 * the definitions again from the database and rebuilds the windows. The fixture's SetUp registers
 * the editor callbacks before each test, so triggering a menu action reaches the config forms.
 */
#include <QAction>
#include <QApplication>

#include "config/frm_pages_config.h"
#include "config/frm_resource_config.h"
#include "config/frm_resourcen.h"
#include "config_fixture.h"
#include "core/admin_lock.h"
#include "core/program_preferences.h"

namespace {

// The calendar window with the configuration editors installed as the program does.
class CalendarCommandsTest : public ConfigWindowTest {
  protected:
    void SetUp() override {
        ConfigWindowTest::SetUp();
        // Runs after the base SetUp so the window exists. The callbacks open the page editor for a
        // resource and page, the resource editor for a resource, and the list editor for a table
        // with a caption.
        calendar::setConfigurationEditors({
            [](int resId, int pageId) { config::frmPagesConfig().ShowResource(resId, pageId); },
            [](int resId) { config::frmResourceConfig().ShowResource(resId); },
            [](const QString& table, const QString& caption) {
                config::frmResourcen().ShowRessources(table, caption);
            },
        });
    }
};

TEST_F(CalendarCommandsTest, TheConfigurationCommandsOpenTheirEditors) {
    // The commands are checked while page 0 is shown.
    window().Show_PageArrayPage(0);
    for (QAction* command :
         {window().menuDocRoomsDef, window().menuPagesDef, window().menuColorsDef,
          window().menuWeekdaysDef, window().menuReloadRessources})
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
    window().menuDocRoomsDef->trigger();
    EXPECT_TRUE(config::frmResourceConfig().isVisible());
    window().menuPagesDef->trigger();
    EXPECT_TRUE(config::frmPagesConfig().isVisible());
    // The appointment-types command goes through the third callback: the list editor on table
    // "Status_Termin" with its English caption.
    window().menuTerminTypenDef->trigger();
    ASSERT_TRUE(config::frmResourcenLoaded());
    EXPECT_EQ(config::frmResourcen().mTableName, "Status_Termin");
    EXPECT_EQ(config::frmResourcen().windowTitle(), "Appointment types definition");
}

TEST_F(CalendarCommandsTest, TheAdministratorLockStandsInFront) {
    // With a stored password, every configuration command asks for it first.
    core::gAdminPW = core::EncodeAdminPW(QStringLiteral("secret"));
    window().Show_PageArrayPage(0);
    {
        // This script expects exactly one prompt, which is cancelled; it goes out of scope before
        // the next script is set up.
        PromptScript prompts;
        prompts.expectPasswordCancelled("admin password");
        window().menuDocRoomsDef->trigger();
    }
    // Checks Loaded first, so the test does not create the form just by asking whether it is
    // visible.
    EXPECT_FALSE(config::frmResourceConfigLoaded() && config::frmResourceConfig().isVisible());
    PromptScript prompts;
    prompts.expectPassword("admin password", "secret");
    window().menuPagesDef->trigger();
    EXPECT_TRUE(config::frmPagesConfig().isVisible());
    window().menuDocRoomsDef->trigger();  // asked once per run
    EXPECT_TRUE(config::frmResourceConfig().isVisible());
}

TEST_F(CalendarCommandsTest, ReloadingReadsTheDefinitionsAndRebuildsTheWindows) {
    window().Show_PageArrayPage(0);
    // Opens the page editor so the test can check that the reload unloads it.
    config::frmPagesConfig().ShowResource(-1, -1);
    // Renames page 1 in the database only; the loaded reference data still says "Rooms".
    data.database().execute("UPDATE Pages SET Name = 'Renamed' WHERE Kennummer = 1");
    window().menuReloadRessources->trigger();
    // Lets the rebuild that the reload queued run before the checks.
    QApplication::processEvents();
    EXPECT_EQ(refdata::gPages.value(1).Name, "Renamed");
    EXPECT_FALSE(config::frmPagesConfigLoaded());
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    EXPECT_EQ(calendarTabs(), (QStringList{"Day", "Renamed"}));
}

}  // namespace
