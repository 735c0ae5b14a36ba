/*
 * Checks that the page editor and the resource editor lay out their controls. Each is opened over
 * the fixture's data, grabbed as a picture and must be larger than 400 by 250. When
 * VESK_SCREENSHOT_DIR is set, the pictures are saved into that folder under the given file names.
 */
#include <QDir>
#include <QListWidget>
#include <QPixmap>

#include "config/frm_pages_config.h"
#include "config/frm_resource_config.h"
#include "config_fixture.h"

namespace {

// The editors lay out all their controls; with VESK_SCREENSHOT_DIR set the pictures are
// kept there (for a look at the windows under a real display).
class EditorScreensTest : public ConfigWindowTest {
  protected:
    void keep(QWidget& window, const char* name) {
        // The layout is sized to its contents before the grab, so the picture shows the whole
        // window.
        window.adjustSize();
        const QPixmap picture = window.grab();
        EXPECT_GT(picture.width(), 400);
        EXPECT_GT(picture.height(), 250);
        const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            picture.save(QDir(folder).filePath(QString::fromLatin1(name)));
    }
};

TEST_F(EditorScreensTest, PageAndResourceEditorsShowTheirControls) {
    // Two colours are given to resources 1 and 3, so the editors show coloured entries.
    refdata::gColors = QStringList{"0", "C0C0FF", "FFC0C0"};
    refdata::gColorMax = 2;
    refdata::gResources[1].ColorId = 1;
    refdata::gResources[3].ColorId = 2;
    // Fills every term, so the labels built from them are not empty.
    refdata::gTermPractitioner = QStringLiteral("Practitioner");
    refdata::gTermPractitioners = QStringLiteral("Practitioners");
    refdata::gTermRoom = QStringLiteral("Room");
    refdata::gTermRooms = QStringLiteral("Rooms");
    refdata::gTermAssistant = QStringLiteral("Assistant");
    refdata::gTermAssistants = QStringLiteral("Assistants");
    refdata::gTermDevice = QStringLiteral("Device");
    refdata::gTermDevices = QStringLiteral("Devices");
    refdata::gTermMethod = QStringLiteral("Service");
    refdata::gTermMethods = QStringLiteral("Services");
    config::FrmPagesConfig& pages = config::frmPagesConfig();
    pages.ShowResource(1, 0);
    keep(pages, "page_editor.png");
    config::FrmResourceConfig& resources = config::frmResourceConfig();
    // -1 opens the editor with no resource chosen; selecting the first row then fills the
    // controls.
    resources.ShowResource(-1);
    resources.listResources->setCurrentRow(0);
    keep(resources, "resource_editor.png");
}

}  // namespace
