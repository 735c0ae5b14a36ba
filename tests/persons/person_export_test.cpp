/*
 * Tests exporting persons to a spreadsheet at two levels: PersonExportRows turning a list of ids
 * into rows of ten text cells, and the person window's export button writing a whole workbook. The
 * button tests point the export folder at a temporary directory and swap the URL opener for one
 * that records each path, so exportList can read the written workbook back instead of it being
 * shown. TearDown puts the previous opener and an empty export folder back before the base class
 * tears down.
 */
#include "persons/person_export.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include "editor/window_fixture.h"
#include "output/excel_ctrl.h"
#include "output/export_file.h"
#include "person_fixture.h"
#include "persons/frm_adressen.h"
#include "persons/person_list_model.h"
#include "platform/office/workbook_writer.h"
#include "platform/os/shell.h"

namespace {

class PersonExportRowsTest : public PersonDataTest {};

TEST_F(PersonExportRowsTest, RowsFollowTheListSkipGonePersonsAndHoldOnlyText) {
    const qint32 a = addPerson({{"Nachname", "Adler"},
                                {"Vorname", "Anna"},
                                {"Geschlecht", 1},
                                {"PLZ", "01067"},
                                {"Telefon", "0711 123"},
                                {"Firma", "=1+1"}});
    const qint32 b = addPerson({{"Firma", "0815 GmbH"}, {"Geschlecht", 1}});  // no name
    const qint32 c = addPerson({{"Nachname", "Berg"}, {"Geschlecht", 3}});
    const qint32 d = addPerson({{"Vorname", "Dora"}, {"Geschlecht", 2}, {"eMail", "d@x.org"}});
    // Batches of two ids: the order of the list survives the batching.
    const auto rows = persons::PersonExportRows(db(), {d, 999, c, a, b}, 2);
    // Id 999 matches no person, so five ids give four rows, in the id list's order d, c, a, b.
    ASSERT_EQ(rows.size(), 4u);
    // Columns are counted from 1, as in the sheet; rows are counted from 0.
    const auto cell = [&](size_t row, int col) { return rows[row][col - 1].toString(); };
    // Each text cell starts with an apostrophe, so "=1+1" stays text rather than a formula and
    // "01067" keeps its leading zero.
    EXPECT_EQ(cell(0, 2), QStringLiteral("'Dora"));
    EXPECT_EQ(cell(0, 9), QStringLiteral("'d@x.org"));
    // Column 10 comes from Geschlecht: code 2 gives '2, while code 3 and the nameless person b
    // give an empty cell.
    EXPECT_EQ(cell(0, 10), QStringLiteral("'2"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("'Berg"));
    EXPECT_EQ(cell(1, 10), QString());  // code 3: none
    EXPECT_EQ(cell(2, 3), QStringLiteral("'=1+1"));
    EXPECT_EQ(cell(2, 5), QStringLiteral("'01067"));
    EXPECT_EQ(cell(2, 4), QString());   // Null: empty
    EXPECT_EQ(cell(3, 10), QString());  // no name: no code
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), 10u);
}

// The person window's export button over the appointment window's test database, the
// workbook saved into a folder of the test's own and recorded instead of opened.
class PersonListExportTest : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor::setPersonWindow(&persons::PersonWindowService());
        output::setExportFolder(dir.path());
        // The old opener is kept for TearDown; the new one returns true, so the export takes the
        // file as opened.
        previousOpener = os::setUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        os::setUrlOpener(previousOpener);
        output::setExportFolder(QString());
        output::ExcelCtrl::ReleaseExcel();
        EditorWindowTest::TearDown();
    }
    persons::FrmAdressen& w() { return persons::frmAdressen(); }
    // Clicks the export button, answering its question with `answer`; the sheet written.
    std::optional<office::WorkbookWriter> exportList(const QString& count, int answer = ui::vbOK) {
        opened.clear();
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("export the %1 selected contacts to a spreadsheet").arg(count), answer);
        w().cmdExport2Excel->click();
        // Nothing is opened when the question is cancelled, so a cancelled export yields nullopt.
        if (opened.isEmpty())
            return std::nullopt;
        // Reads back the workbook of the last path the opener recorded.
        return office::WorkbookWriter::fromTemplate(opened.last());
    }
    // Adds a row of the result list to its selection, as a Ctrl+click does.
    void select(persons::FrmAdressen& window, int row) {
        window.ListView1->selectionModel()->select(
            window.ListModel->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList surnames(const office::WorkbookWriter& sheet) {
        QStringList names;
        // Row 1 holds the title and row 3 the headings, so surnames are read from row 4 down to
        // the last row.
        for (int row = 4; row <= sheet.lastRow(); ++row)
            names << sheet.cellText(row, 1);
        return names;
    }

    QTemporaryDir dir;
    QStringList opened;
    os::UrlOpener previousOpener;
};

TEST_F(PersonListExportTest, ExportsTheListOrTheSelectionInTheListsOrder) {
    // Eleven persons are added, yet the search for "*" lists twelve: the fixture's own person,
    // Meier, is among them and heads the sheet.
    for (int i = 1; i <= 11; ++i)
        data.row(QStringLiteral("Patienten"),
                 {{"Nachname", QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0'))},
                  {"Vorname", "Eva"},
                  {"PLZ", "01067"},
                  {"Telefon", "0711 123"},
                  {"Firma", "0815"}});
    persons::FrmAdressen& window = w();
    window.ShowAdresse(0);
    window.tbSuche->setText(QStringLiteral("*"));
    window.btnSearch->click();
    ASSERT_EQ(window.ListModel->rowCount(), 12);

    // With the question cancelled, no workbook is written.
    EXPECT_FALSE(exportList("12", ui::vbCancel));
    window.ListView1->clearSelection();
    select(window, 3);  // one selected: all of them
    auto sheet = exportList("12");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cellText(1, 1), core::gTitle);
    EXPECT_EQ(sheet->cellText(3, 1), QStringLiteral("Last name"));
    EXPECT_EQ(sheet->cellText(3, 10), QStringLiteral("Title"));
    EXPECT_EQ(surnames(*sheet).size(), 12);
    EXPECT_EQ(sheet->cellText(4, 1), QStringLiteral("Meier"));
    EXPECT_EQ(sheet->cellText(5, 3), QStringLiteral("0815"));  // text, not the number 815
    EXPECT_EQ(sheet->cellText(5, 5), QStringLiteral("01067"));
    EXPECT_EQ(sheet->cellText(5, 7), QStringLiteral("0711 123"));
    EXPECT_FALSE(output::gExcelReady);

    // Sorted by surname descending, three selected: those three, in the sorted order.
    window.ListView1_ColumnClick(1);
    // The second click on the same column turns the sort to descending.
    window.ListView1_ColumnClick(1);
    window.ListView1->clearSelection();
    for (int i : {5, 0, 9})
        select(window, i);
    sheet = exportList("3");
    ASSERT_TRUE(sheet);
    // Rows were selected as 5, 0, 9 but come out as 0, 5, 9, because the export follows the list's
    // order, not the selection's.
    EXPECT_EQ(surnames(*sheet),
              (QStringList{window.ListModel->text(0, 0), window.ListModel->text(5, 0),
                           window.ListModel->text(9, 0)}));
}

TEST_F(PersonListExportTest, AnEmptyResultExportsNothing) {
    persons::FrmAdressen& window = w();
    window.ShowAdresse(0);
    // Register letter X finds no person here, so the list holds only its one placeholder row.
    window.cmdAlphabeticRegister['X' - 'A']->click();
    ASSERT_EQ(window.ListModel->rowCount(), 1);  // "no records found"
    PromptScript prompts;                        // no question, no box
    window.cmdExport2Excel->click();
    // With no persons listed, the button neither writes a file nor asks its question.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
