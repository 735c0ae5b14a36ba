/*
 * Drives the documentation grid that the person window shows on its sixth tab, and the appointment
 * window's grid, through the fixture's stored appointments and entries. Each test fills the grid
 * by showing a person (or appointment) and then reads cells through the grid model or the stored
 * entries. Edits go through typing helpers, simulated clicks and key presses. The checks cover row
 * order, kept and dropped values, export text and opening an entry's appointment. The helpers
 * below the first tests turn cell and tab indices into pixel positions, so real mouse events reach
 * the widgets.
 */
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include <QToolButton>

#include "editor/documentation_fixture.h"
#include "persons/frm_adressen.h"

namespace {

using booking::DocumentationScope;

// The person window's documentation tab over person 7 Meier, Anna.
class PersonDocumentationTest : public DocumentationWindowTest {
  protected:
    void SetUp() override {
        DocumentationWindowTest::SetUp();
        // The grid looks up the person window through this service, so registering it after the
        // base set-up is what lets the person window open documentation.
        editor::setPersonWindow(&persons::PersonWindowService());
    }
    persons::FrmAdressen& w() { return persons::frmAdressen(); }
    // Shows the person first and then switches to index 5, so the tab opens on that person's
    // entries rather than an empty one.
    editor::DocumentationGrid& showDocumentation(qint32 person) {
        w().ShowAdresse(person);
        w().SSTab1->setCurrentIndex(5);
        return *w().Documentation;
    }
};

TEST_F(PersonDocumentationTest, ListsThePersonsEntriesByDateAndEditsThem) {
    const int late = addTermin(at(20, "09:00"), at(20, "09:30"), QStringLiteral("D1;"), 1, 7);
    const int early = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    addEntry(late, 7, at(20, "09:00"), 2, QStringLiteral("late"));
    addEntry(early, 7, at(12, "09:00"), 9, QStringLiteral("early"));  // a type not defined
    addEntry(0, 7, 0, 1, QStringLiteral("undated"));
    // Customer 8's entry on the same appointment must not appear, which is why only three data
    // rows are expected under the header.
    addEntry(early, 8, at(12, "09:00"), 1, QStringLiteral("someone else's"));
    editor::DocumentationGrid& d = showDocumentation(7);
    ui::GridModel& g = grid(d);
    ASSERT_EQ(g.rows(), 4);  // no empty row in the person window
    // Undated entries come first, then by date. An undefined type leaves the name cell empty, the
    // id is right-aligned in a padded column, and the last column holds the appointment id, 0 when
    // there is none.
    const QStringList expected[] = {
        {"", "Diagnosis", "          1", "undated", "", "", "0"},
        {"12.03.2026", "", "          9", "early", "", "", QString::number(early)},
        {"20.03.2026", "Treatment", "          2", "late", "", "", QString::number(late)},
    };
    // Row 0 is the header, so data rows 1 to 3 map to expected[0] to expected[2].
    for (int row = 1; row <= 3; ++row) {
        QStringList cells;
        for (int col = 0; col < g.cols(); ++col)
            cells << g.textMatrix(row, col);
        EXPECT_EQ(cells, expected[row - 1]);
    }

    // A date that is no date is dropped; a valid one is saved as a date.
    type(d, 1, d.ColDate, QStringLiteral("soon"));
    EXPECT_EQ(g.textMatrix(1, d.ColDate), QString());
    type(d, 1, d.ColDate, QStringLiteral("01.04.2026"));
    // at(12, ...) shows as 12.03.2026, so day 1 plus 31 days is 01.04.2026. The once-undated entry
    // now sorts last, hence back().
    EXPECT_DOUBLE_EQ(stored(DocumentationScope::Person, 7).back().date, at(1, "00:00") + 31);

    // A new row belongs to no appointment.
    d.btnAddSicknessRow_Click();
    type(d, 4, d.ColText, QStringLiteral("phone call"));
    const auto entries = stored(DocumentationScope::Person, 7);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.front().text, QStringLiteral("phone call"));  // undated sorts first
    EXPECT_EQ(entries.front().appointmentId, 0);
    EXPECT_EQ(entries.front().customerId, 7);
}

TEST_F(PersonDocumentationTest, ADoubleClickShowsTheAppointmentOnItsDocumentationTab) {
    const int id = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    addEntry(id, 7, at(12, "09:00"), 1, QStringLiteral("Knee pain"));
    addEntry(0, 7, at(13, "00:00"), 1, QStringLiteral("no appointment"));
    editor::DocumentationGrid& d = showDocumentation(7);
    // Row 2 is the entry dated the 13th, which has no appointment, so double-clicking it must open
    // nothing.
    grid(d).setMouseCell(2, d.ColText);
    d.GridDocumentation_DblClick();
    EXPECT_FALSE(editor::frmTerminsucheLoaded());
    grid(d).setMouseCell(1, d.ColText);
    d.GridDocumentation_DblClick();
    ASSERT_TRUE(editor::frmTerminsucheLoaded());
    EXPECT_EQ(editor::frmTerminsuche().TerminId, id);
    // The appointment window opens on its documentation tab, where column 2 holds the text because
    // that grid has no date column.
    EXPECT_EQ(editor::frmTerminsuche().SSTab2->currentIndex(), 2);
    EXPECT_EQ(grid(*editor::frmTerminsuche().Documentation).textMatrix(1, 2),
              QStringLiteral("Knee pain"));
}

TEST_F(PersonDocumentationTest, ExportsEveryColumnUnderTheNameAsTyped) {
    const int id = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    addEntry(id, 7, at(12, "09:00"), 1, QStringLiteral("Knee pain"), QStringLiteral("x\\y.pdf"));
    editor::DocumentationGrid& d = showDocumentation(7);
    // The export's title takes the first name from this edit box even though it is unsaved.
    w().tbEntry[1]->setText(QStringLiteral("Anne"));  // typed, not saved
    {
        // Ends the scope after the click so the expected message is checked before the clipboard
        // is read.
        PromptScript prompts;
        prompts.expectMessage("The list content is now in your clipboard.");
        d.cmdExportDocumentation_Click();
    }
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(
        text.startsWith(core::gTitle + QStringLiteral(" Documentation for Meier, Anne\r\n")))
        << text.toStdString();
    // Each exported row is tab-separated in grid column order, including the empty column and a
    // trailing tab after the appointment id.
    EXPECT_TRUE(text.contains(
        QStringLiteral("12.03.2026\tDiagnosis\t          1\tKnee pain\t\tx\\y.pdf\t") +
        QString::number(id) + QStringLiteral("\t")))
        << text.toStdString();
}

// The mouse released over a cell of the grid, as the user clicks it.
void clickCell(editor::DocumentationGrid& d, int row, int col, Qt::MouseButton button) {
    // Aims at the centre of the cell computed from the model's pixel geometry, so the click lands
    // inside the cell whatever the column widths are.
    const ui::GridModel& g = d.GridDocumentation->model();
    QTest::mouseClick(
        d.GridDocumentation->viewport(), button, {},
        QPoint(g.colPosPx(col) + g.colWidthPx(col) / 2, g.rowPosPx(row) + g.rowHeightPx(row) / 2));
}

void clickTab(QTabWidget* tabs, int index) {
    // Clicks the tab bar instead of calling setCurrentIndex, so the switch arrives as a user's
    // click would.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// A TAB typed into a description moves on, a pasted one stays in the text, a file name
// may hold one: the row keeps every column through fills and later saves of the row, in
// the appointment window and in the person window.
TEST_F(PersonDocumentationTest, TabsStayInTheirCellThroughFillsAndSavesInBothWindows) {
    // Person 8 needs a stored record so that the person window has someone to show in the second
    // case.
    data.row(QStringLiteral("Patienten"),
             {{QStringLiteral("Kennummer"), 8}, {QStringLiteral("Nachname"), "Berg"}});
    struct Case {
        const char* window;
        qint32 person;
        std::function<editor::DocumentationGrid&(int appointment)> show;
        // Refills the grid from storage, which proves each value was saved and not only shown.
        std::function<void(editor::DocumentationGrid&)> fillAgain;
    };
    const Case cases[] = {
        {"appointment window", 7,
         [this](int appointment) -> editor::DocumentationGrid& {
             window().ShowTermin(appointment, 2);
             return *window().Documentation;
         },
         [](editor::DocumentationGrid& d) {
             QTest::mouseClick(d.cmdRefreshDocumentation, Qt::LeftButton);
         }},
        {"person window", 8,
         [this](int) -> editor::DocumentationGrid& {
             w().ShowAdresse(8);
             clickTab(w().SSTab1, 5);
             return *w().Documentation;
         },
         [this](editor::DocumentationGrid&) {
             clickTab(w().SSTab1, 0);
             clickTab(w().SSTab1, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const int id =
            addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, c.person);
        addEntry(id, c.person, at(12, "09:00"), 1, QStringLiteral("Knee pain"));
        // The source file's name holds a TAB, so both copying and linking must keep it.
        const QString source =
            folder.path() + QStringLiteral("/scan\t") + QString::number(c.person) + ".pdf";
        {
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("scan");
        }
        editor::DocumentationGrid& d = c.show(id);
        QWidget* host = d.window();
        // Keyboard input only reaches the editor once its window is active, which the hasFocus
        // check below relies on.
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host));
        ui::GridModel& g = grid(d);
        // Row 1 carries the stored entry's id as its row data, which later saves use to update
        // that entry.
        ASSERT_EQ(g.rowData(1), stored(DocumentationScope::Appointment, id).at(0).id);

        // Tab leaves the editor with what was typed.
        clickCell(d, 1, d.ColText, Qt::LeftButton);
        ASSERT_TRUE(d.tbDataEntry->hasFocus());
        QTest::keyClicks(d.tbDataEntry, QStringLiteral("sore"));
        QTest::keyClick(d.tbDataEntry, Qt::Key_Tab);
        EXPECT_FALSE(d.tbDataEntry->isVisible());
        EXPECT_EQ(stored(DocumentationScope::Appointment, id).at(0).text, QStringLiteral("sore"));

        // A pasted TAB stays in the description.
        const QString pasted = QStringLiteral("left\tright");
        QApplication::clipboard()->setText(pasted);
        clickCell(d, 1, d.ColText, Qt::LeftButton);
        // Ctrl+V inserts the clipboard text with its TAB, and Return commits it, unlike the Tab
        // key above, which left the editor.
        QTest::keyClick(d.tbDataEntry, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(d.tbDataEntry, Qt::Key_Return);
        EXPECT_EQ(stored(DocumentationScope::Appointment, id).at(0).text, pasted);

        // A file whose name holds a TAB is copied and linked.
        {
            PromptScript prompts;
            prompts.expectOpenFile("Pfad zur Hyperlink-Datei", source);
            clickCell(d, 1, d.ColAttachment, Qt::LeftButton);
        }
        // The stored name is relative to the documents folder and uses a backslash separator. It
        // keeps the TAB and adds a suffix before an upper-case extension.
        const QString file = QStringLiteral("202603\\scan\t") + QString::number(c.person) +
                             QStringLiteral("_20260311100000.PDF");
        EXPECT_EQ(stored(DocumentationScope::Appointment, id).at(0).fileName, file);

        // Filled again, the type changed with the mouse: the row is saved whole.
        c.fillAgain(d);
        clickCell(d, 1, d.ColType, Qt::LeftButton);
        ASSERT_TRUE(d.listDocumentationType->isVisible());
        QTest::mouseClick(
            d.listDocumentationType->viewport(), Qt::LeftButton, {},
            d.listDocumentationType->visualItemRect(d.listDocumentationType->item(2)).center());
        // Refilling after the type change shows whether saving the type kept the pasted text and
        // the file name of the row.
        c.fillAgain(d);
        QStringList cells;
        for (int col = 0; col < g.cols(); ++col)
            cells << g.textMatrix(1, col);
        // The appointment window's grid has these five columns. The person window adds a date in
        // front and the appointment id at the end.
        QStringList expected = {"Treatment", "          2", pasted, "", file};
        if (d.inPersonWindow())
            expected = QStringList{"12.03.2026"} + expected + QStringList{QString::number(id)};
        EXPECT_EQ(cells, expected);
        const booking::DocumentationEntry entry = stored(DocumentationScope::Appointment, id).at(0);
        EXPECT_EQ(entry.typeId, 2);
        EXPECT_EQ(entry.text, pasted);
        EXPECT_EQ(entry.fileName, file);
        EXPECT_EQ(entry.appointmentId, id);
        EXPECT_EQ(entry.customerId, c.person);

        // The link leads to the copy.
        opened.clear();
        clickCell(d, 1, d.ColAttachment, Qt::LeftButton);
        // The link is resolved under the documents folder with the backslash turned into a slash.
        // The canonical path makes the comparison with the opened file exact.
        const QString copy =
            core::gDocumentsFolder + QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
        ASSERT_TRUE(QFile::exists(copy));
        EXPECT_EQ(opened, QStringList{QFileInfo(copy).canonicalFilePath()});
    }
}

TEST_F(PersonDocumentationTest, ANewPersonGetsNoEntries) {
    // Id -1 is a person not yet saved: only the header row appears.
    editor::DocumentationGrid& d = showDocumentation(-1);
    EXPECT_EQ(grid(d).rows(), 1);
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("Please save the new customer first."));
    // Adding a row is refused with the message, so the row count stays at 1.
    d.btnAddSicknessRow_Click();
    EXPECT_EQ(grid(d).rows(), 1);
}

}  // namespace
