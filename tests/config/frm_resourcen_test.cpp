/*
 * Tests for the general table editor, which ShowRessources opens on a table name (or a table
 * followed by a WHERE and ORDER BY clause) with a caption. The rows sit in datPrimaryRS and are
 * shown in grdDataGrid, which stays disabled until chkLock is cleared. Edits reach the table at
 * once: rows() sees them before the window closes. Closing after a change shows a notice and calls
 * the start-view shower, which SetUp replaces with a counter.
 */
#include "config/frm_resourcen.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "config/color_selector.h"
#include "config_fixture.h"
#include "core/window_utils.h"
#include "refdata/colors.h"

namespace {

using config::FrmResourcen;

class TableEditorTest : public ConfigWindowTest {
  protected:
    void SetUp() override {
        ConfigWindowTest::SetUp();
        // One row in each of the two tables that the tests open.
        data.row("Status_Termin", {{"Kennummer", 1}, {"Bezeichnung", "normal"}, {"Color", 0}})
            .row("Farben", {{"Kennummer", 1}, {"Name", "FF"}});
        // Counts calls instead of showing the start view, so a test can tell whether closing
        // reloaded the program windows.
        core::setStartViewShower([this] { ++startViews; });
    }
    FrmResourcen& open(const QString& table) {
        FrmResourcen& editor = config::frmResourcen();
        editor.ShowRessources(table, QStringLiteral("Caption"));
        return editor;
    }
    // Index of the model column with that field name, or -1 when no column has it.
    static int column(FrmResourcen& editor, const QString& name) {
        for (int c = 0; c < editor.datPrimaryRS->columnCount(); ++c) {
            if (editor.datPrimaryRS->fieldName(c) == name)
                return c;
        }
        return -1;
    }
    static void type(FrmResourcen& editor, int row, int col, const QString& text) {
        // Writes through the model's setData as a finished grid edit does, without opening a cell
        // editor.
        editor.datPrimaryRS->setData(editor.datPrimaryRS->index(row, col), text, Qt::EditRole);
    }
    int startViews = 0;
};

TEST_F(TableEditorTest, ALockedGridTakesNoInputAndAChangeReloadsOnClosing) {
    FrmResourcen& editor = open("Status_Termin");
    // The grid opens locked: disabled, with New disabled and a hint shown.
    EXPECT_TRUE(editor.chkLock->isChecked());
    EXPECT_FALSE(editor.grdDataGrid->isEnabled());
    EXPECT_FALSE(editor.btnNeu->isEnabled());
    EXPECT_FALSE(editor.lbHints->text().isEmpty());
    EXPECT_EQ(editor.mColorCol, column(editor, "Color"));
    editor.chkLock->click();
    EXPECT_TRUE(editor.grdDataGrid->isEnabled());
    EXPECT_TRUE(editor.btnDelete->isEnabled());

    type(editor, 0, column(editor, "Bezeichnung"), "plain");
    // A new row through the empty line after the last one.
    type(editor, 1, column(editor, "Kennummer"), "2");
    type(editor, 1, column(editor, "Bezeichnung"), "urgent");
    EXPECT_EQ(rows("SELECT Kennummer, Bezeichnung FROM Status_Termin ORDER BY Kennummer"),
              (QStringList{"1|plain", "2|urgent"}));
    // The colour pop-up writes its choice into the current row.
    editor.grdDataGrid->setCurrentIndex(editor.datPrimaryRS->index(1, editor.mColorCol));
    // The colour goes into the Color column of the current row, row 1, which has Kennummer 2.
    editor.Receive_SelectedColor(7);
    EXPECT_EQ(rows("SELECT Color FROM Status_Termin WHERE Kennummer = 2"), QStringList{"7"});

    PromptScript prompts;
    prompts.expectMessage("The programm windows will now be actualized.", ui::vbOK);
    editor.cmdSchliessen->click();
    // The window is unloaded only once the event loop runs.
    QApplication::processEvents();
    EXPECT_FALSE(config::frmResourcenLoaded());
    EXPECT_EQ(startViews, 1);
}

TEST_F(TableEditorTest, ClosingWithoutAChangeReloadsNothing) {
    FrmResourcen& editor = open("Farben");
    editor.close();
    EXPECT_FALSE(config::frmResourcenLoaded());
    EXPECT_EQ(startViews, 0);
}

TEST_F(TableEditorTest, TheCloseBoxSavesTheCellBeingEdited) {
    FrmResourcen& editor = open("Bearbeiter");
    editor.chkLock->click();
    // Column 2 of Bearbeiter is hidden once the grid is unlocked.
    EXPECT_TRUE(editor.grdDataGrid->isColumnHidden(2));
    const QModelIndex name = editor.datPrimaryRS->index(0, column(editor, "Name"));
    editor.grdDataGrid->setCurrentIndex(name);
    editor.grdDataGrid->edit(name);
    auto* box = editor.grdDataGrid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    // The typed text is 30 characters; the stored Name keeps 24 of them.
    box->setText(QString(30, QLatin1Char('n')));
    PromptScript prompts;
    prompts.expectMessage("The programm windows will now be actualized.", ui::vbOK);
    // Closing must commit the open cell editor before the window goes.
    editor.close();  // the title bar's close box
    EXPECT_EQ(rows("SELECT Name FROM Bearbeiter"), QStringList{QString(24, QLatin1Char('n'))});
}

TEST_F(TableEditorTest, RefusedValuesKeepTheWindowAndEmptiedCellsAreNull) {
    FrmResourcen& editor = open("Bearbeiter");
    editor.chkLock->click();
    {
        PromptScript prompts;
        prompts.expectMessage("Invalid entry", ui::vbOK);  // text 1698
        // A non-number in Kennummer is refused with a message, and the stored value stays 1.
        type(editor, 0, column(editor, "Kennummer"), "not a number");
    }
    EXPECT_EQ(rows("SELECT Kennummer FROM Bearbeiter"), QStringList{"1"});
    // An emptied cell is written as NULL, and the query reports -1 for it.
    type(editor, 0, column(editor, "Kurz"), "");
    EXPECT_EQ(rows("SELECT IsNull(Kurz) FROM Bearbeiter"), QStringList{"-1"});
    PromptScript prompts;
    prompts.expectMessage("The programm windows will now be actualized.", ui::vbOK);
    editor.close();
}

TEST_F(TableEditorTest, FixedTablesAllowNoNewRowsAndTheChangeLogIsReadOnly) {
    data.row("Wochentage", {{"Kennummer", 1}, {"Tag", "Sunday"}});
    FrmResourcen& editor = open("Wochentage");
    editor.chkLock->click();
    // Wochentage allows neither new nor deleted rows, hides column 0 and makes column 1 read-only.
    EXPECT_FALSE(editor.btnNeu->isEnabled());
    EXPECT_FALSE(editor.btnDelete->isEnabled());
    EXPECT_TRUE(editor.grdDataGrid->isColumnHidden(0));
    EXPECT_FALSE(editor.datPrimaryRS->flags(editor.datPrimaryRS->index(0, 1)) & Qt::ItemIsEditable);
    // Without adding, the model shows no empty line after the last record.
    EXPECT_EQ(editor.datPrimaryRS->rowCount(), editor.datPrimaryRS->recordCount());

    data.row("tbl_termin_changelog", {{"tcl_termin_id", 17}, {"tcl_aktion", "created"}});
    // A table with a WHERE and ORDER BY clause opens as a read-only list: no column is editable
    // and no row can be added or deleted.
    editor.ShowRessources("tbl_termin_changelog WHERE tcl_termin_id = 17 ORDER BY tcl_datum DESC;",
                          "Change history for appointment 17");
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(editor.datPrimaryRS->flags(editor.datPrimaryRS->index(0, c)) &
                     Qt::ItemIsEditable);
    EXPECT_EQ(editor.datPrimaryRS->recordCount(), 1);
    EXPECT_FALSE(editor.mAllowAddDelete);
    // Column 3 is 4000 twips wide, turned into pixels by the window's twips per pixel.
    EXPECT_EQ(editor.grdDataGrid->columnWidth(3), qRound(4000 / core::TwipsPerPixelX(&editor)));
    editor.close();
}

TEST_F(TableEditorTest, AMissingTableOrAReadOnlyWorkstationOpensNothing) {
    {
        PromptScript prompts;
        prompts.expectMessage(
            PromptScript::exactly("The table \"Nothing\" could not be found in the database."));
        open("Nothing");
    }
    // Either the window was never loaded or it is not visible.
    EXPECT_FALSE(config::frmResourcenLoaded() && config::frmResourcen().isVisible());
    core::gReadOnly = true;
    PromptScript prompts;
    prompts.expectMessage("This station is read only.");
    open("Farben");
    EXPECT_FALSE(config::frmResourcenLoaded() && config::frmResourcen().isVisible());
}

// A mixer that answers with a fixed colour and remembers its preset.
class ScriptedMixer : public refdata::ColorMixer {
  public:
    // preset receives the colour the editor hands to setValue.
    ScriptedMixer(qint32 answer, qint32* preset) : answer_(answer), preset_(preset) {}
    void setValue(qint32 myColor) override { *preset_ = myColor; }
    qint32 value() const override { return answer_; }
    void showModal() override {}

  private:
    qint32 answer_;
    qint32* preset_;
};

TEST_F(TableEditorTest, AColourOfTheColourTableIsMixedAndWrittenAsHexadecimal) {
    qint32 preset = -2;
    qint32 answer = 0x010101;
    // The factory makes a fresh mixer for each use, and the lambda reads answer by reference, so
    // the change further down reaches the next mixer.
    refdata::setColorMixerFactory([&] { return std::make_unique<ScriptedMixer>(answer, &preset); });
    FrmResourcen& editor = open("Farben");
    editor.chkLock->click();
    editor.grdDataGrid->setCurrentIndex(editor.datPrimaryRS->index(0, column(editor, "Name")));
    // Runs the handler for a click on the current Name cell: the mixer is preset with the cell's
    // colour and its answer is written back in hexadecimal, 0x010101 as "10101".
    editor.TableClickTimer_Timer();
    EXPECT_EQ(preset, 0xFF);  // "FF" is pure red
    EXPECT_EQ(rows("SELECT Name FROM Farben"), QStringList{"10101"});
    answer = -1;  // Cancel leaves the cell
    editor.TableClickTimer_Timer();
    EXPECT_EQ(rows("SELECT Name FROM Farben"), QStringList{"10101"});
    // Clearing the factory keeps later tests off the scripted mixer.
    refdata::setColorMixerFactory(nullptr);
    PromptScript prompts;
    prompts.expectMessage("The programm windows will now be actualized.", ui::vbOK);
    editor.close();
}

}  // namespace
