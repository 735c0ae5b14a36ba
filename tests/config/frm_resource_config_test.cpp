/*
 * Tests for the resource and service editor work its list, boxes and buttons, then compare its
 * working copies (mResources, mMethods) and the current ids (mResIndex, mMethodIndex) with the
 * DocRooms, Untersuchungen and Termine tables, the reference model refdata::gResources and
 * refdata::gMethods, and the calendar. Save asks for confirmation, writes the tables, reloads the
 * model and closes; Close drops the copies; Test pushes the copies into the model and keeps the
 * editor open. A refused save, a read-only workstation and pending edits in focused boxes each get
 * their own test. Every expected message box is declared in a PromptScript scope with its answer.
 */
#include "config/frm_resource_config.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "config/color_selector.h"
#include "config/editor_support.h"
#include "config_fixture.h"

namespace {

using config::FrmResourceConfig;

class ResourceEditorTest : public ConfigWindowTest {
  protected:
    FrmResourceConfig& open() {
        FrmResourceConfig& editor = config::frmResourceConfig();
        // -1 is passed to ShowResource; the editor then shows the first resource and service 1.
        editor.ShowResource(-1);
        return editor;
    }
    // Item texts in row order, so one comparison checks both the names and the order.
    static QStringList listTexts(QListWidget* list) {
        QStringList texts;
        for (int r = 0; r < list->count(); ++r)
            texts << list->item(r)->text();
        return texts;
    }
    // The one confirmation is answered OK, so the editor saves and closes unless the save is
    // refused.
    void save(FrmResourceConfig& editor) {
        PromptScript prompts;
        prompts.expectMessage("Do you want to save the new settings?", ui::vbOK);
        editor.btnSave->click();
    }
};

TEST_F(ResourceEditorTest, AddRenameReorderDeleteAndSaveReachTablesModelAndCalendar) {
    window().Show_PageArrayPage(0);
    FrmResourceConfig& editor = open();
    EXPECT_EQ(listTexts(editor.listResources), (QStringList{"Dr. Adler", "Dr. Berg", "Room A"}));
    EXPECT_EQ(listTexts(editor.listUntersuchungen), (QStringList{"Massage", "X-ray"}));
    EXPECT_EQ(editor.tbUntersuchungName->text(), "Massage");  // service 1 is shown

    // Rename Dr. Berg, make a new device, move it up, delete Dr. Adler.
    editor.listResources->setCurrentRow(1);
    editor.tbResourceName->setText(QStringLiteral("Dr. Braun"));
    // The new resource gets id 4, one past the highest stored id 3.
    editor.btnNeu->click();
    EXPECT_EQ(editor.mResIndex, 4);
    editor.tbResourceName->setText(QStringLiteral("Laser"));
    // findData(3) picks the resource type by its item data, which is stored as Type 3.
    editor.listResTypes->setCurrentIndex(editor.listResTypes->findData(3));
    // btnMoveResourceRowOrder[0] moves the current resource one row up: Laser goes above Room A.
    editor.btnMoveResourceRowOrder[0]->click();
    EXPECT_EQ(listTexts(editor.listResources),
              (QStringList{"Dr. Adler", "Dr. Braun", "Laser", "Room A"}));
    editor.listResources->setCurrentRow(0);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you really want to delete", ui::vbOK);
        // Deleting Dr. Adler removes row 1 from DocRooms at the save and leaves an empty name at
        // index 1 of the model.
        editor.btnDelete->click();
    }
    // A new service; "=" copies its name into the short name.
    editor.btnNeueUntersuchung->click();
    editor.tbUntersuchungName->setText(QStringLiteral("Lymph drainage"));
    editor.cmdMethodShort_equal_MethodLong->click();
    EXPECT_EQ(editor.tbUntersuchungKurz->text(), "Lymph drainage");
    // "0:40" is committed as 40 minutes; the step then goes to the next full quarter hour, 45,
    // shown as "00:45" in the default format.
    editor.tbUntersuchungDauer->setText(QStringLiteral("0:40"));
    editor.tbUntersuchungDauer_LostFocus();
    editor.btnDauerStep[0]->click();
    EXPECT_EQ(editor.tbUntersuchungDauer->text(), "00:45");
    // Moves the new service above X-ray; myOrder is then written from list position, 0 to 2.
    editor.btnMoveUntersuchungRowOrder[0]->click();

    save(editor);
    EXPECT_FALSE(editor.isVisible());
    // Kept rows keep their ids, and the deleted id 1 is gone.
    EXPECT_EQ(rows("SELECT Kennummer, Name, Type FROM DocRooms ORDER BY Kennummer"),
              (QStringList{"2|Dr. Braun|0", "3|Room A|1", "4|Laser|3"}));
    EXPECT_EQ(rows("SELECT Kennummer, Name, kurz, myOrder FROM Untersuchungen ORDER BY myOrder"),
              (QStringList{"1|Massage|Mas|0", "3|Lymph drainage|Lymph drainage|1", "2|X-ray|X|2"}));
    // The model was read again and the calendar window came back with it.
    EXPECT_EQ(refdata::gResources.value(2).Name, "Dr. Braun");
    EXPECT_TRUE(refdata::gResources.value(1).Name.isEmpty());
    // Dauer is a fraction of a day; times 1440 gives minutes, so 45 / 1440 reads back as 45.
    EXPECT_EQ(refdata::gMethods.value(3).Dauer * 1440, 45);
    // The calendar window is loaded again after the save.
    EXPECT_TRUE(calendar::frmTerminlisteLoaded());
    EXPECT_EQ(calendarTabs(), (QStringList{"Day", "Rooms"}));
}

// A duration is hours and minutes, never a time of day of the 12-hour format.
TEST_F(ResourceEditorTest, ServiceDurationsShowHoursAndMinutesInEveryTimeFormat) {
    // Each case: the time format, the typed text, the text after the commit, and the text after
    // one step.
    const struct {
        const char* format;
        const char* typed;
        const char* shown;
        const char* stepped;
    } cases[] = {
        {"hh:nn", "0:45", "00:45", "01:00"},
        {"h:nn A/P", "0:45", "0:45", "1:00"},
        {"h:nn AM/PM", "12:45 AM", "0:45", "1:00"},
        {"h:nn A/P", "1:30", "1:30", "1:45"},
    };
    // gTimeFormat is global; it is saved here and restored after the loop so later tests see the
    // default format.
    const QString saved = core::gTimeFormat;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.typed);
        core::gTimeFormat = QString::fromLatin1(c.format);
        FrmResourceConfig& editor = open();
        // "12:45 AM" in the AM/PM format reads as a duration of 0:45, not as a time of day.
        editor.tbUntersuchungDauer->setText(QString::fromLatin1(c.typed));
        editor.tbUntersuchungDauer_LostFocus();
        EXPECT_EQ(editor.tbUntersuchungDauer->text(), c.shown);
        // Moving to another service and back reloads the box from mMethods, so the stored value
        // must display the same way as the committed one.
        editor.listUntersuchungen->setCurrentRow(1);
        editor.listUntersuchungen->setCurrentRow(0);
        EXPECT_EQ(editor.tbUntersuchungDauer->text(), c.shown);
        editor.btnDauerStep[0]->click();
        EXPECT_EQ(editor.tbUntersuchungDauer->text(), c.stepped);
        // Closing between cases makes the next open() start from the tables again.
        editor.close();
    }
    core::gTimeFormat = saved;
}

TEST_F(ResourceEditorTest, CancelLeavesTablesAndModelAndTheNextOpeningStartsAgain) {
    FrmResourceConfig& editor = open();
    editor.listResources->setCurrentRow(0);
    editor.tbResourceName->setText(QStringLiteral("Changed"));
    // The new service is made but never saved; the reopened editor counts only the two stored
    // ones.
    editor.btnNeueUntersuchung->click();
    editor.btnClose->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(rows("SELECT Name FROM DocRooms ORDER BY Kennummer"),
              (QStringList{"Dr. Adler", "Dr. Berg", "Room A"}));
    // Index 1 of the model still holds the stored name.
    EXPECT_EQ(refdata::gResources.value(1).Name, "Dr. Adler");
    open();
    EXPECT_EQ(editor.listResources->item(0)->text(), "Dr. Adler");
    EXPECT_EQ(editor.listUntersuchungen->count(), 2);
}

TEST_F(ResourceEditorTest, ADeletedServiceChangesItsAppointmentsOnlyWhenSaved) {
    // The appointment names resource 1 and service 2, X-ray.
    data.row("Termine", {{"Resources", "D1;U2;"}, {"Info", "first"}});
    FrmResourceConfig& editor = open();
    editor.listUntersuchungen->setCurrentRow(1);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you really want to delete the", ui::vbOK);
        editor.btnDeleteUntersuchung->click();
    }
    // A deletion in the editor touches no appointment before the save.
    EXPECT_EQ(rows("SELECT Resources FROM Termine"), QStringList{"D1;U2;"});
    editor.btnClose->click();
    EXPECT_EQ(rows("SELECT Resources FROM Termine"), QStringList{"D1;U2;"});

    open();
    editor.listUntersuchungen->setCurrentRow(1);
    PromptScript prompts;
    // On the save the appointment loses "U2;", its Info gets the service name after a space, and
    // the count of changed appointments is shown.
    prompts.expectMessage("Do you really want to delete the", ui::vbOK)
        .expectMessage("Do you want to save the new settings?", ui::vbOK)
        .expectMessage("1 \"X-ray\" appointments adapted.", ui::vbOK);
    editor.btnDeleteUntersuchung->click();
    editor.btnSave->click();
    EXPECT_EQ(rows("SELECT Resources, Info FROM Termine"), QStringList{"D1;|first X-ray"});
    EXPECT_EQ(rows("SELECT Kennummer FROM Untersuchungen"), QStringList{"1"});
    // Done before the count was shown: nothing is left recorded for later.
    EXPECT_EQ(rows("SELECT count(*) FROM tbl_item_removals"), QStringList{"0"});
}

TEST_F(ResourceEditorTest, ASaveAfterAnotherWorkstationsChangeIsRefusedAndKeepsTheEditor) {
    FrmResourceConfig& editor = open();
    editor.listResources->setCurrentRow(0);
    editor.tbResourceName->setText(QStringLiteral("Mine"));
    // The table changes after the editor has loaded it.
    data.database().execute("UPDATE DocRooms SET Name = 'Theirs' WHERE Kennummer = 2");
    PromptScript prompts;
    prompts.expectMessage("Do you want to save the new settings?", ui::vbOK)
        .expectMessage("Another workstation has changed the table \"DocRooms\"", ui::vbOK);
    // The refused save keeps the editor open with its pending edit, and the table keeps the other
    // change.
    editor.btnSave->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(rows("SELECT Name FROM DocRooms ORDER BY Kennummer"),
              (QStringList{"Dr. Adler", "Theirs", "Room A"}));
}

TEST_F(ResourceEditorTest, APendingServiceEditStaysWithItsServiceWhenPlusIsClicked) {
    using Check = std::function<QVariant(const refdata::MethodRec&)>;
    struct Case {
        const char* box;
        QString typed;
        Check stored;
        QVariant expected;
    };
    const Case cases[] = {
        {"tbUntersuchungPreis", "12.5", [](const auto& m) { return QVariant(qlonglong{m.Preis}); },
         qlonglong{125000}},
        {"tbUntersuchungDauer", "0:40",
         [](const auto& m) { return QVariant(qRound(m.Dauer * 1440)); }, 40},
        {"tbUntersuchungKurz", "Ms", [](const auto& m) { return QVariant(m.kurz); },
         QStringLiteral("Ms")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        FrmResourceConfig& editor = open();
        // The editor opens on service 1, so the typed edit belongs to it.
        ASSERT_EQ(editor.mMethodIndex, 1);
        auto* box = editor.findChild<QLineEdit*>(c.box);
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        ASSERT_TRUE(box->hasFocus());
        // The click comes while the box still has the focus; the edit must be committed to service
        // 1 before service 3 is made and shown.
        QTest::mouseClick(editor.btnNeueUntersuchung, Qt::LeftButton);
        EXPECT_EQ(editor.mMethodIndex, 3);
        EXPECT_EQ(c.stored(editor.mMethods[1]), c.expected);
        EXPECT_EQ(editor.mMethods[3].Name, " (unnamed)");
    }
}

TEST_F(ResourceEditorTest, ANewItemSkipsIdsThatAppointmentsStillName) {
    // Resource 4 and service 3 were deleted earlier; appointments still name them.
    data.row("Termine", {{"Resources", "D4;U3;"}});
    FrmResourceConfig& editor = open();
    editor.btnNeu->click();
    // The appointment names D4, so the new resource gets 5, not 4; likewise the new service gets
    // 4, not 3.
    EXPECT_EQ(editor.mResIndex, 5);
    editor.btnNeueUntersuchung->click();
    EXPECT_EQ(editor.mMethodIndex, 4);
    // Resource 2 deleted in the editor keeps its id until the deletion is saved.
    editor.listResources->setCurrentRow(1);
    PromptScript prompts;
    prompts.expectMessage("Do you really want to delete", ui::vbOK);
    editor.btnDelete->click();
    editor.btnNeu->click();
    // Id 5 went to the first new resource and id 2 is still held by the unsaved deletion, so the
    // next one gets 6.
    EXPECT_EQ(editor.mResIndex, 6);
}

TEST_F(ResourceEditorTest, TheColourPopUpHandsTheChosenColourToTheField) {
    // Three colour entries, indexes 0 to 2.
    refdata::gColors = QStringList{"0", "FF", "FF00"};
    refdata::gColorMax = 2;
    FrmResourceConfig& editor = open();
    editor.listResources->setCurrentRow(2);
    // Argument 0 opens the pop-up for the resource colour; the current row 2 is Room A, id 3.
    editor.lbColor_MouseDown(0);
    config::FrmColorSelector& popup = config::frmColorSelector();
    EXPECT_TRUE(popup.isVisible());
    ASSERT_EQ(popup.lbColorSelector.size(), 3u);
    // Choosing entry 2 closes the pop-up and stores 2 as ColorId of resource 3.
    popup.lbColorSelector_Click(2);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(editor.mResources[3].ColorId, 2);
    // Closing the pop-up without a choice sends nothing.
    editor.lbColor_MouseDown(1);
    popup.close();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(editor.mMethods[1].Farb_id, 0);
}

TEST_F(ResourceEditorTest, TestPutsTheCopiesIntoTheModelAndOpensANewAppointment) {
    int appointments = 0;
    // The hook replaces the opening of a new appointment with a counter; it is cleared right after
    // the click so later tests open no counter.
    config::setNewAppointmentOpener([&appointments] { ++appointments; });
    FrmResourceConfig& editor = open();
    editor.listResources->setCurrentRow(0);
    editor.tbResourceName->setText(QStringLiteral("Tested"));
    editor.btnNeueUntersuchung->click();
    editor.btnTest->click();
    config::setNewAppointmentOpener(nullptr);
    EXPECT_EQ(appointments, 1);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(refdata::gResources.value(1).Name, "Tested");
    EXPECT_EQ(refdata::gMethods.value(3).Name, " (unnamed)");
    // The new service had no short name, so Test fills it from the name.
    EXPECT_EQ(refdata::gMethods.value(3).kurz, " (unnamed)");  // a blank short name takes the name
    EXPECT_EQ(rows("SELECT Name FROM DocRooms WHERE Kennummer = 1"), QStringList{"Dr. Adler"});
    EXPECT_TRUE(calendar::frmTerminlisteLoaded());
    // Cancel keeps the tested state, and the next opening starts from it.
    editor.btnClose->click();
    open();
    EXPECT_EQ(editor.listResources->item(0)->text(), "Tested");
}

TEST_F(ResourceEditorTest, AReadOnlyWorkstationGetsNoEditor) {
    // On a read-only workstation ShowResource shows only the message and never shows the editor.
    core::gReadOnly = true;
    PromptScript prompts;
    prompts.expectMessage("This station is read only.", ui::vbOK);
    FrmResourceConfig& editor = open();
    EXPECT_FALSE(editor.isVisible());
}

}  // namespace
