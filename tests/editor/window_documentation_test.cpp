/*
 * Tests the documentation grid shown on the appointment window's tab 2, covering adding, editing,
 * deleting, reloading and attaching files to an appointment's entries. DocumentationWindowTest
 * supplies the helpers used here: addTermin and addEntry seed rows, and grid exposes the grid
 * model. chooseType, type and click drive cells the way a user would, stored reads back the saved
 * entries, and folder and opened cover file attachments. Each test loads an appointment with
 * ShowTermin(id, 2), acts on the grid, and compares the grid's cells with what stored returns.
 * Separate tests show that an unsaved duplicate, a new appointment and a read-only station refuse
 * changes.
 */
#include <QDir>
#include <QFile>
#include <QTabWidget>

#include "editor/documentation_fixture.h"

namespace {

using booking::DocumentationScope;

TEST_F(DocumentationWindowTest, AddsEditsAndDeletesTheAppointmentsEntries) {
    const int id = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    const qint32 first = addEntry(id, 7, at(12, "09:00"), 1, QStringLiteral("Knee pain"));
    // This entry belongs to appointment id + 1. The three-row assertion shows that the grid lists
    // only the shown appointment's entries.
    addEntry(id + 1, 7, at(12, "09:00"), 2, QStringLiteral("another appointment's"));
    window().ShowTermin(id, 2);
    editor::DocumentationGrid& d = *window().Documentation;
    ui::GridModel& g = grid(d);
    ASSERT_EQ(g.rows(), 3);  // header, the entry and the empty row
    EXPECT_EQ(g.textMatrix(1, d.ColType), QStringLiteral("Diagnosis"));
    // The type id column holds the number padded with leading blanks.
    EXPECT_EQ(g.textMatrix(1, d.ColTypeId), QStringLiteral("          1"));
    EXPECT_EQ(g.textMatrix(1, d.ColText), QStringLiteral("Knee pain"));
    EXPECT_EQ(g.rowData(1), first);

    // A type chosen in the empty row adds the entry at once, with the window's values.
    chooseType(d, 2, 2);
    auto entries = stored(DocumentationScope::Appointment, id);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(g.rowData(2), entries[1].id);
    EXPECT_EQ(entries[1].typeId, 2);
    EXPECT_EQ(entries[1].customerId, 7);
    EXPECT_DOUBLE_EQ(entries[1].date, at(12, "09:00"));

    // Enter keeps the typing, Esc drops it; quotes or outer blanks alone change nothing.
    type(d, 2, d.ColText, QStringLiteral("Massage, 20 minutes"));
    type(d, 1, d.ColText, QStringLiteral("Something else"), Qt::Key_Escape);
    // After the surrounding quotes and blanks are stripped, the text equals the stored "Knee
    // pain", so neither the cell nor the row changes.
    type(d, 1, d.ColText, QStringLiteral(" \"Knee pain\" "));
    EXPECT_EQ(g.textMatrix(1, d.ColText), QStringLiteral("Knee pain"));
    entries = stored(DocumentationScope::Appointment, id);
    EXPECT_EQ(entries[0].text, QStringLiteral("Knee pain"));
    EXPECT_EQ(entries[1].text, QStringLiteral("Massage, 20 minutes"));

    // The refresh shows what is stored; a delete asks and removes the row clicked last.
    d.cmdRefreshDocumentation_Click();
    // This counts the header, the two stored entries and the trailing empty row.
    EXPECT_EQ(g.rows(), 4);
    click(d, 1, d.ColText);
    // Escape ends the edit started by the click, leaving row 1 as the row the delete acts on.
    d.tbDataEntry_KeyUp(Qt::Key_Escape);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to delete this documentation row?", ui::vbCancel);
        prompts.expectMessage("Do you want to delete this documentation row?", ui::vbOK);
        d.cmdDeleteDocumentation_Click();
        // The first delete is cancelled and the second confirmed, so exactly one row, "Knee pain",
        // is removed.
        d.cmdDeleteDocumentation_Click();
        EXPECT_EQ(prompts.shown().at(0).icon, ui::vbQuestion);
    }
    entries = stored(DocumentationScope::Appointment, id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, QStringLiteral("Massage, 20 minutes"));
    EXPECT_EQ(g.rows(), 3);
}

TEST_F(DocumentationWindowTest, TypingIsNotSavedWhileTheStartIsNoValidTime) {
    const int id = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    window().ShowTermin(id, 2);
    editor::DocumentationGrid& d = *window().Documentation;
    // "xx" is no valid start time, so the typed text stays in the cell and nothing is written.
    window().tbZeit[0]->setText(QStringLiteral("xx"));
    type(d, 1, d.ColText, QStringLiteral("kept in the grid only"));
    EXPECT_EQ(grid(d).textMatrix(1, d.ColText), QStringLiteral("kept in the grid only"));
    EXPECT_TRUE(stored(DocumentationScope::Appointment, id).empty());
}

// A duplicated appointment has no number until it is saved: its grid still lists the
// original's entries, which must not move to appointment -1.
TEST_F(DocumentationWindowTest, AnUnsavedDuplicateRefusesChangesAndReloads) {
    const int id = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    addEntry(id, 7, at(12, "09:00"), 1, QStringLiteral("Knee pain"));
    window().ShowTermin(id, 2);
    editor::DocumentationGrid& d = *window().Documentation;
    // The duplicate has no id yet, so any change to the grid is refused instead of being written
    // for appointment -1.
    window().menuDuplicate_Click();
    {
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly("Please save the appointment first."));
        type(d, 1, d.ColText, QStringLiteral("rewritten"));
        EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
    }
    // After the refusal, the grid reloads for the unsaved appointment and shows only its header.
    EXPECT_EQ(grid(d).rows(), 1);  // filled again for no saved appointment: the header alone
    const auto entries = stored(DocumentationScope::Appointment, id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, QStringLiteral("Knee pain"));
    {
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly("Please save the appointment first."));
        d.btnAddSicknessRow_Click();
    }
}

TEST_F(DocumentationWindowTest, AReadOnlyStationChangesNothing) {
    const int id = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    addEntry(id, 7, at(12, "09:00"), 1, QStringLiteral("Knee pain"), QStringLiteral("a\\b.pdf"));
    core::gReadOnly = true;
    window().ShowTermin(id, 2);
    editor::DocumentationGrid& d = *window().Documentation;
    {
        PromptScript prompts;
        // Five read-only messages are scripted for the actions below, and the entry's text, type
        // and file must all come out unchanged.
        for (int i = 0; i < 5; ++i)
            prompts.expectMessage(PromptScript::exactly("This station is read only."));
        d.btnAddSicknessRow_Click();
        type(d, 1, d.ColText, QStringLiteral("rewritten"));
        chooseType(d, 1, 2);
        click(d, 1, d.ColAttachment, 2);  // clearing the attachment
        click(d, 1, d.ColText);
        d.tbDataEntry_KeyUp(Qt::Key_Escape);
        d.cmdDeleteDocumentation_Click();
    }
    const auto entries = stored(DocumentationScope::Appointment, id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, QStringLiteral("Knee pain"));
    EXPECT_EQ(entries[0].typeId, 1);
    EXPECT_EQ(entries[0].fileName, QStringLiteral("a\\b.pdf"));
}

TEST_F(DocumentationWindowTest, AttachesOpensAndClearsAFile) {
    const int id = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    const QString source = folder.path() + QStringLiteral("/Lab report.pdf");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("lab");
    }
    window().ShowTermin(id, 2);
    editor::DocumentationGrid& d = *window().Documentation;
    ui::GridModel& g = grid(d);
    {
        PromptScript prompts;
        // The file dialog returns source and opens in gDocumentsFolder, as checked below.
        prompts.expectOpenFile("Pfad zur Hyperlink-Datei", source);
        click(d, 1, d.ColAttachment);
        EXPECT_EQ(prompts.shown().at(0).directory, core::gDocumentsFolder);
    }
    // The stored name puts the file in a month folder, replaces the blank with an underscore, adds
    // a digit suffix and uppercases the extension.
    const QString value = QStringLiteral("202603\\Lab_report_20260311100000.PDF");
    auto entries = stored(DocumentationScope::Appointment, id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fileName, value);
    EXPECT_EQ(g.textMatrix(1, d.ColFile), value);
    EXPECT_FALSE(g.picture(1, d.ColAttachment).isNull());
    // The tool tip over the attachment cell names the file.
    g.setMouseCell(1, d.ColAttachment);
    d.GridDocumentation_MouseMove();
    EXPECT_EQ(d.GridDocumentation->toolTip(), value);

    // Filled again, a left click opens the copy in its month folder.
    d.LoadDocumentation(id);
    click(d, 1, d.ColAttachment);
    const QString copy =
        core::gDocumentsFolder + QStringLiteral("202603/Lab_report_20260311100000.PDF");
    EXPECT_EQ(opened, QStringList({QFileInfo(copy).canonicalFilePath()}));

    // A right click clears the entry's file, and the file stays.
    click(d, 1, d.ColAttachment, 2);
    EXPECT_EQ(stored(DocumentationScope::Appointment, id).at(0).fileName, QString());
    EXPECT_TRUE(g.picture(1, d.ColAttachment).isNull());
    EXPECT_TRUE(QFile::exists(copy));
}

TEST_F(DocumentationWindowTest, ANewAppointmentShowsOneEmptyRowAndRefusesNewRows) {
    window().ShowTermin(-1, 2);
    editor::DocumentationGrid& d = *window().Documentation;
    // ShowTermin(-1, 2) selects tab 2 on SSTab2 and shows only the header, until NewTermin adds
    // the single empty row.
    EXPECT_EQ(window().SSTab2->currentIndex(), 2);
    EXPECT_EQ(grid(d).rows(), 1);
    window().NewTermin();
    EXPECT_EQ(grid(d).rows(), 2);
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("Please save the appointment first."));
    d.btnAddSicknessRow_Click();
}

}  // namespace
