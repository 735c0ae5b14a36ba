#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>

#include "editor/documentation_fixture.h"
#include "persons/frm_adressen.h"

namespace {

using booking::DocumentationScope;

// The person window's documentation tab over person 7 Meier, Anna.
class PersonDocumentationTest : public DocumentationWindowTest {
  protected:
    void SetUp() override {
        DocumentationWindowTest::SetUp();
        editor::setPersonWindow(&persons::PersonWindowService());
    }
    persons::FrmAdressen& w() { return persons::frmAdressen(); }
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
    addEntry(early, 8, at(12, "09:00"), 1, QStringLiteral("someone else's"));
    editor::DocumentationGrid& d = showDocumentation(7);
    ui::GridModel& g = grid(d);
    ASSERT_EQ(g.rows(), 4);  // no empty row in the person window
    const QStringList expected[] = {
        {"", "Diagnosis", "          1", "undated", "", "", "0"},
        {"12.03.2026", "", "          9", "early", "", "", QString::number(early)},
        {"20.03.2026", "Treatment", "          2", "late", "", "", QString::number(late)},
    };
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
    grid(d).setMouseCell(2, d.ColText);
    d.GridDocumentation_DblClick();
    EXPECT_FALSE(editor::frmTerminsucheLoaded());
    grid(d).setMouseCell(1, d.ColText);
    d.GridDocumentation_DblClick();
    ASSERT_TRUE(editor::frmTerminsucheLoaded());
    EXPECT_EQ(editor::frmTerminsuche().TerminId, id);
    EXPECT_EQ(editor::frmTerminsuche().SSTab2->currentIndex(), 2);
    EXPECT_EQ(grid(*editor::frmTerminsuche().Documentation).textMatrix(1, 2),
              QStringLiteral("Knee pain"));
}

TEST_F(PersonDocumentationTest, ExportsEveryColumnUnderTheNameAsTyped) {
    const int id = addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    addEntry(id, 7, at(12, "09:00"), 1, QStringLiteral("Knee pain"), QStringLiteral("x\\y.pdf"));
    editor::DocumentationGrid& d = showDocumentation(7);
    w().tbEntry[1]->setText(QStringLiteral("Anne"));  // typed, not saved
    {
        PromptScript prompts;
        prompts.expectMessage("The list content is now in your clipboard.");
        d.cmdExportDocumentation_Click();
    }
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(
        text.startsWith(core::gTitle + QStringLiteral(" Documentation for Meier, Anne\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("12.03.2026\tDiagnosis\t          1\tKnee pain\t\tx\\y.pdf\t") +
        QString::number(id) + QStringLiteral("\t")))
        << text.toStdString();
}

TEST_F(PersonDocumentationTest, ANewPersonGetsNoEntries) {
    editor::DocumentationGrid& d = showDocumentation(-1);
    EXPECT_EQ(grid(d).rows(), 1);
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("Please save the new customer first."));
    d.btnAddSicknessRow_Click();
    EXPECT_EQ(grid(d).rows(), 1);
}

}  // namespace
