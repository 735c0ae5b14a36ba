/*
 * Tests for the page editor drive it through its widgets and public handlers, then check its
 * working copy (mPages, mCurrentPage), the tab strip, the grid header, the Pages and Stations
 * tables, refdata::gPages and the calendar's tabs. Each test opens the editor through open(),
 * which calls ShowResource, and wraps every click that raises a message box in a PromptScript that
 * lists the expected messages in order with their answers. The inherited fixture supplies data,
 * rows(), window() and calendarTabs().
 */
#include "config/frm_pages_config.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "config/definition_save.h"
#include "config_fixture.h"
#include "platform/ui/grid_view.h"

namespace {

using config::FrmPagesConfig;

class PageEditorTest : public ConfigWindowTest {
  protected:
    // Both ids are passed straight to ShowResource; a test picks the page to show with pageId, so
    // open(-1, 1) starts on "Rooms".
    FrmPagesConfig& open(int resId = -1, int pageId = -1) {
        FrmPagesConfig& editor = config::frmPagesConfig();
        editor.ShowResource(resId, pageId);
        return editor;
    }
    // Tab captions in tab order, so one QStringList comparison checks both the names and the order
    // of the pages.
    static QStringList tabs(FrmPagesConfig& editor) {
        QStringList texts;
        for (int t = 0; t < editor.TabStrip1->count(); ++t)
            texts << editor.TabStrip1->tabText(t);
        return texts;
    }
    // Row 0 of the grid is the header row holding the resource name of each column of the current
    // page.
    static QStringList columns(FrmPagesConfig& editor) {
        QStringList texts;
        for (int c = 0; c < editor.grid().cols(); ++c)
            texts << editor.grid().textMatrix(0, c);
        return texts;
    }
    // Types into a box as a user does: the box has the focus and keeps its text pending.
    static void typeInto(FrmPagesConfig& editor, QLineEdit* box, const QString& text) {
        // Without an active window setFocus does not give the box the focus, and the keystrokes
        // would not stand for a user's pending typing.
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        // Proves that no focus-out handler has run yet, so the text is still uncommitted when the
        // test clicks a button.
        ASSERT_TRUE(box->hasFocus());
    }
    // Requires exactly one exact match, so a missing or duplicated name fails here and not at a
    // later check.
    static void pickResource(FrmPagesConfig& editor, const QString& name) {
        const QList<QListWidgetItem*> found =
            editor.listResources->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        editor.listResources->setCurrentItem(found.first());
    }
};

TEST_F(PageEditorTest, EditsPagesAndColumnsAndSavesThemForTheCalendar) {
    // The calendar is brought up first so that the last check can read its tabs after the save.
    window().Show_PageArrayPage(0);
    FrmPagesConfig& editor = open();
    EXPECT_EQ(tabs(editor), (QStringList{"Day", "Rooms"}));
    EXPECT_EQ(columns(editor), (QStringList{"Dr. Adler", "Dr. Berg"}));
    // Only the first ten characters of the first list entry are compared.
    EXPECT_EQ(editor.listResources->item(0)->text().left(10), "==========");

    // The first column is selected: the room goes in before it; then it moves right.
    pickResource(editor, "Room A");
    // Adding inserts the picked resource before the selected column.
    editor.btnAddPageResource->click();
    EXPECT_EQ(columns(editor), (QStringList{"Room A", "Dr. Adler", "Dr. Berg"}));
    // Resources holds "D<id>;" in column order: after the insertion it is "D3;D1;D2;", and moving
    // column 0 to position 1 gives "D1;D3;D2;".
    editor.MovePageResourceColumn(0, 1);
    EXPECT_EQ(editor.mPages[0].Resources, "D1;D3;D2;");
    // Dropping column 0 at position 2 takes D1 from the front and puts it last: "D1;D3;D2;"
    // becomes "D3;D2;D1;".
    editor.DropPageResourceColumn(0, 2);
    EXPECT_EQ(editor.mPages[0].Resources, "D3;D2;D1;");
    {
        PromptScript prompts;
        prompts.expectMessage("is already included in \"Day\"", ui::vbOK);
        // Room A is already a column of this page, so the add is refused with a message and
        // Resources stays "D3;D2;D1;".
        editor.btnAddPageResource->click();
    }
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to hide", ui::vbOK);
        // Each click removes the selected column; the confirmation appears on the first click
        // only.
        editor.btnDeleteSelectedPageResource->click();
        editor.btnDeleteSelectedPageResource->click();  // asked once only
    }
    // The dropped column stayed selected: the removals took Dr. Adler, then Dr. Berg.
    EXPECT_EQ(editor.mPages[0].Resources, "D3;");

    // Rename, then a copy that lands right after the first tab, with a new id.
    editor.tbPageName->setText(QStringLiteral("Practice"));
    // Calling the LostFocus handler directly commits the box into mPages, as a real focus change
    // would.
    editor.tbPageName_LostFocus();
    editor.tbPageIntervall->setText(QStringLiteral("0"));
    // An interval of 0 is not kept: after the handler the box shows 15.
    editor.tbPageIntervall_LostFocus();
    EXPECT_EQ(editor.tbPageIntervall->text(), "15");
    // The copy is named with "+" appended, goes right after the page it copies and gets id 2, the
    // first id after 0 and 1; mCurrentPage follows it.
    editor.btnCopy->click();
    EXPECT_EQ(editor.mCurrentPage, 2);
    EXPECT_EQ(tabs(editor), (QStringList{"Practice", "Practice+", "Rooms"}));
    // btnPagePositionStep[1] moves the current page one tab to the right, here past "Rooms".
    editor.btnPagePositionStep[1]->click();
    EXPECT_EQ(tabs(editor), (QStringList{"Practice", "Rooms", "Practice+"}));

    PromptScript prompts;
    prompts.expectMessage("Do you want to save the new settings?", ui::vbOK);
    // After the confirmation the editor closes and the rows keep their ids, while page_order_id
    // follows the tabs, so Practice+ (id 2) comes third.
    editor.btnSave->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(
        rows("SELECT Kennummer, Name, Resources, page_order_id FROM Pages ORDER BY Kennummer"),
        (QStringList{"0|Practice|D3;|1", "1|Rooms|D3;|2", "2|Practice+|D3;|3"}));
    EXPECT_EQ(rows("SELECT VisiblePages FROM Stations"), QStringList{""});
    EXPECT_EQ(calendarTabs(), (QStringList{"Practice", "Rooms", "Practice+"}));
    // The reference model is read again after the save and holds the copy under its id.
    EXPECT_EQ(refdata::gPages.value(2).Name, "Practice+");
}

TEST_F(PageEditorTest, DeletingAndHidingPagesAndCancel) {
    FrmPagesConfig& editor = open(-1, 1);
    EXPECT_EQ(editor.tbPageName->text(), "Rooms");
    // Hide "Rooms" here: the workstation then shows "Day" alone.
    editor.listStationPages->setCurrentRow(1);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to hide \"Rooms\" on this workstation?", ui::vbOK);
        editor.btnDeletePageFromStation->click();
    }
    EXPECT_EQ(config::stationPageList(editor.mPages), "P0;");
    {
        PromptScript prompts;
        prompts.expectMessage("Do you really want to delete the schedule \"Rooms\"?", ui::vbOK)
            .expectMessage("You must keep at least on schedule.", ui::vbOK);
        // The first click deletes "Rooms"; the second is refused because "Day" is the only page
        // left.
        editor.btnDeletePage->click();
        editor.btnDeletePage->click();
    }
    EXPECT_EQ(tabs(editor), QStringList{"Day"});
    // Close discards the working copy: the table and the model still hold both pages.
    editor.btnClose->click();
    EXPECT_EQ(rows("SELECT Name FROM Pages ORDER BY Kennummer"), (QStringList{"Day", "Rooms"}));
    EXPECT_EQ(refdata::gPages.value(1).Name, "Rooms");

    // A new page does not take id 1 while the saved list of another workstation names it.
    data.row("Stations", {{"MachineName", "WS2"}, {"VisiblePages", "P1;P2;"}});
    FrmPagesConfig& again = open(-1, 1);
    PromptScript prompts;
    prompts.expectMessage("Do you really want to delete the schedule", ui::vbOK);
    again.btnDeletePage->click();
    // With page 1 deleted and ids 1 and 2 named by WS2, the new page gets id 3 and starts with no
    // resources.
    again.btnNewPage->click();
    EXPECT_EQ(again.mCurrentPage, 3);
    EXPECT_TRUE(again.mPages[3].Resources.isEmpty());
}

TEST_F(PageEditorTest, APendingEditStaysWithItsPageWhenAToolButtonIsClicked) {
    struct Case {
        const char* button;
        QStringList tabs;
    };
    // Each case names the clicked tool button and the tabs expected after the click.
    const Case cases[] = {
        {"btnNewPage", {"Renamed", " (unnamed)", "Rooms"}},
        {"btnCopy", {"Renamed", "Renamed+", "Rooms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        FrmPagesConfig& editor = open(-1, 0);
        // Both edits stay pending in their boxes; the mouse click must commit them to page 0
        // before the new or copied page is made.
        typeInto(editor, editor.tbPageName, QStringLiteral("Renamed"));
        typeInto(editor, editor.tbPageIntervall, QStringLiteral("30"));
        QTest::mouseClick(editor.findChild<QToolButton*>(c.button), Qt::LeftButton);
        EXPECT_EQ(tabs(editor), c.tabs);
        EXPECT_EQ(editor.mPages[0].Name, "Renamed");
        EXPECT_EQ(editor.mPages[0].TableTimeDiff, 30);
        // Id 2 is the page just made; in both cases it carries the interval of 30 committed to
        // page 0.
        EXPECT_EQ(editor.mPages[2].TableTimeDiff, 30);
        // The name box then shows the new page, the second tab.
        EXPECT_EQ(editor.tbPageName->text(), c.tabs.at(1));
    }
}

TEST_F(PageEditorTest, ACopyOfAPageWhoseNameFillsTheColumnStillEndsInItsMark) {
    // A name exactly as long as the column allows.
    const QString full(config::kPageNameSize, QLatin1Char('N'));
    data.database().execute("UPDATE Pages SET Name = ? WHERE Kennummer = 0", {full});
    // Reloads the model from the changed table, so the editor opens with the long name.
    refdata::FillResourceArrays();
    FrmPagesConfig& editor = open(-1, 0);
    QTest::mouseClick(editor.btnCopy, Qt::LeftButton);
    // The copy keeps kPageNameSize - 1 characters and then "+", so the name still fits the column
    // and ends in the mark.
    EXPECT_EQ(editor.mPages.value(2).Name, full.left(config::kPageNameSize - 1) + "+");
    PromptScript prompts;
    prompts.expectMessage("Do you want to save the new settings?", ui::vbOK);
    editor.btnSave->click();
    EXPECT_EQ(rows("SELECT Name FROM Pages WHERE Kennummer = 2"),
              QStringList{full.left(config::kPageNameSize - 1) + "+"});
}

TEST_F(PageEditorTest, APageDeletedWhileItsNameIsBeingTypedStaysDeleted) {
    FrmPagesConfig& editor = open(-1, 1);
    typeInto(editor, editor.tbPageName, QStringLiteral("Old rooms"));
    PromptScript prompts;
    // The confirmation quotes the typed name, so the pending edit is committed before the
    // deletion; it must not land on the deleted page again afterwards.
    prompts.expectMessage("Do you really want to delete the schedule \"Old rooms\"?", ui::vbOK)
        .expectMessage("Do you want to save the new settings?", ui::vbOK);
    QTest::mouseClick(editor.btnDeletePage, Qt::LeftButton);
    EXPECT_EQ(tabs(editor), QStringList{"Day"});
    EXPECT_EQ(editor.tbPageName->text(), "Day");
    QTest::mouseClick(editor.btnSave, Qt::LeftButton);
    // Only page 0 is left, and it takes order 1.
    EXPECT_EQ(rows("SELECT Kennummer, Name, page_order_id FROM Pages"), QStringList{"0|Day|1"});
}

TEST_F(PageEditorTest, ASaveAfterAnotherWorkstationsChangeIsRefused) {
    FrmPagesConfig& editor = open();
    // The table changes after the editor has loaded it, as another workstation's save would.
    data.database().execute("UPDATE Pages SET Name = 'Theirs' WHERE Kennummer = 1");
    PromptScript prompts;
    prompts.expectMessage("Do you want to save the new settings?", ui::vbOK)
        .expectMessage("Another workstation has changed the table \"Pages\"", ui::vbOK);
    // The save is refused: the editor stays open and the table keeps the other change.
    editor.btnSave->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(rows("SELECT Name FROM Pages ORDER BY Kennummer"), (QStringList{"Day", "Theirs"}));
}

TEST_F(PageEditorTest, TestPutsThePagesIntoTheModelWithoutWriting) {
    window().Show_PageArrayPage(0);
    FrmPagesConfig& editor = open(-1, 0);
    editor.tbPageName->setText(QStringLiteral("Tested"));
    editor.tbPageName_LostFocus();
    // Page type 7 is chosen by its item data, not its row; it shows tbDisplayDays and a hint text.
    editor.listPageType->setCurrentIndex(editor.listPageType->findData(7));
    EXPECT_TRUE(editor.tbDisplayDays->isVisibleTo(&editor));
    EXPECT_FALSE(editor.lbHints->text().isEmpty());
    // Test copies the pages into refdata::gPages and the calendar's tabs without writing the Pages
    // table and without closing the editor.
    editor.btnTest->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(refdata::gPages.value(0).Name, "Tested");
    EXPECT_EQ(refdata::gPages.value(0).PageType, 7);
    EXPECT_EQ(rows("SELECT Name FROM Pages WHERE Kennummer = 0"), QStringList{"Day"});
    EXPECT_EQ(calendarTabs(), (QStringList{"Tested", "Rooms"}));
}

}  // namespace
