// Commands around the appointment window's fields: the date picker, the free-slot
// preparation, a chosen day from outside, the collision line, the panel's scrolling and
// the definition headings behind the administrator lock.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/admin_lock.h"
#include "core/date_picker.h"
#include "output/frm_print_options.h"
#include "platform/ui/grid_view.h"
#include "window_fixture.h"

namespace {

TEST_F(EditorWindowTest, DatePickerHandsItsDayToTheFocusedDateField) {
    editor::FrmTerminsuche& w = window();
    w.CreateTermin(QStringLiteral("10:00"), QString(), QStringLiteral("11.03.2026"), QString(), 1,
                   -1, 0, 0);
    w.cmdCalendar_Click(1);
    core::FrmCalendar& picker = core::frmCalendar();
    ui::GridModel& g = picker.MSFlexGrid1->model();
    for (int row = 1; row < g.rows(); ++row) {
        for (int col = 0; col < g.cols(); ++col) {
            if (g.textMatrix(row, col) == QStringLiteral("20")) {
                g.setRow(row);
                g.setCol(col);
            }
        }
    }
    picker.MSFlexGrid1_DblClick();
    w.Form_Activate();
    EXPECT_EQ(w.tbDatum[1]->text(), QStringLiteral("20.03.2026"));
    EXPECT_EQ(w.lbTage->text(), QStringLiteral("10 days"));
    EXPECT_EQ(w.lbTag[1]->text(), QStringLiteral("Fr"));
    EXPECT_FALSE(core::gMainWindowActive);
}

TEST_F(EditorWindowTest, FreeSlotSearchKeepsAValidTimeAndShowsTheSearchTab) {
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(-1, 0);
    w.AddMainAdress(7, 0);
    w.FindTermin(QStringLiteral("12.03.2026"));
    EXPECT_EQ(w.TerminPatId, -1);
    EXPECT_EQ(w.PrevPatId, 7);
    EXPECT_EQ(w.tbDatum[1]->text(), QStringLiteral("12.03.2026"));
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("07:30"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("07:45"));
    EXPECT_EQ(w.SSTab1->currentIndex(), 1);
    w.tbZeit[0]->setText(QStringLiteral("11:00"));
    w.FindTermin(QStringLiteral("13.03.2026"));
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("11:00"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("07:45"));

    w.SetTerminProperties(QStringLiteral("09:00"), QStringLiteral("10:00"),
                          QStringLiteral("16.03.2026"), QStringLiteral("16.03.2026"), 55, 0);
    EXPECT_EQ(w.TerminId, 55);
    EXPECT_EQ(w.IndexDisplay->text(), QStringLiteral("55"));
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("1:00"));
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
}

TEST_F(EditorWindowTest, DoubleClickOnTheCollisionLineOpensTheOtherAppointment) {
    const int other = addTermin(at(11, "10:00"), at(11, "11:00"), QStringLiteral("D1;"));
    editor::FrmTerminsuche& w = window();
    w.CreateTermin(QStringLiteral("10:15"), QString(), QStringLiteral("11.03.2026"), QString(), 1,
                   -1, 0, 0);
    ASSERT_TRUE(w.HasCollisions);
    QTest::mouseDClick(w.lbCollisions, Qt::LeftButton);
    EXPECT_EQ(w.TerminId, other);
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("10:00"));
}

class EditorTallPanelTest : public EditorWindowTest {
  protected:
    void installModel() override {
        ReferenceModelBuilder builder;
        for (int id = 1; id <= 40; ++id) {
            builder.resource(id, QStringLiteral("Resource %1").arg(id), 0);
        }
        builder.install();
    }
};

TEST_F(EditorTallPanelTest, WheelScrollsTheTallPanel) {
    editor::FrmTerminsuche& w = window();
    ASSERT_FALSE(w.VScroll1->isHidden());
    const int excess = w.panelHeightTwips() - 7335;
    EXPECT_EQ(w.VScroll1->maximum(), excess);
    w.MouseWheel(0, 120, 0, 0);
    EXPECT_EQ(w.VScroll1->value(), 0);
    w.MouseWheel(0, -120, 0, 0);
    EXPECT_EQ(w.VScroll1->value(), 200);
    EXPECT_LT(w.frameResources->y(), 0);
    w.VScroll1->setValue(w.VScroll1->maximum());
    w.MouseWheel(0, -120, 0, 0);
    EXPECT_EQ(w.VScroll1->value(), excess);
    // A new appointment starts with the panel at its top.
    w.ShowTermin(-1, 0);
    EXPECT_EQ(w.VScroll1->value(), 0);
    EXPECT_EQ(w.frameResources->y(), 0);
}

TEST_F(EditorWindowTest, DefinitionHeadingsOpenTheEditorBehindTheAdministratorLock) {
    QList<int> opened;
    editor::setResourceEditorOpener([&opened](int id) { opened << id; });
    core::gAdminPW = core::EncodeAdminPW(QStringLiteral("Praxis"));
    editor::FrmTerminsuche& w = window();
    PromptScript prompts;
    prompts.expectPassword("admin password", QStringLiteral("wrong"));
    prompts.expectMessage("limited access");
    w.btnDocRooms_Definition[1]->click();
    EXPECT_TRUE(opened.isEmpty());
    prompts.expectPassword("admin password", QStringLiteral("praxis"));
    w.btnUntersuchungen_Def->click();
    EXPECT_EQ(opened, QList<int>({-1}));
    core::resetAdminLock();
}

TEST_F(EditorWindowTest, DefinitionHeadingsWaitForTheEditor) {
    EXPECT_FALSE(window().btnDocRooms_Definition[0]->isEnabled());
    EXPECT_FALSE(window().btnUntersuchungen_Def->isEnabled());
}

}  // namespace

TEST_F(EditorWindowTest, PrintOffersOnlyTheAppointmentShown) {
    data.row(QStringLiteral("Termine"),
             {{QStringLiteral("Kennummer"), 42},
              {QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(at(11, "09:00"))},
              {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(at(11, "10:15"))},
              {QStringLiteral("Resources"), "D1;D3;U3;"},
              {QStringLiteral("Patient_Id"), 7},
              {QStringLiteral("Datum_Bearbeitung"), vb::Variant::fromDate(at(2, "08:00"))}});
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(42, 0);
    ASSERT_TRUE(w.btnPrint->isEnabled());
    w.btnPrint->click();
    ASSERT_TRUE(output::frmPrintOptionsLoaded());
    output::FrmPrintOptions& dialog = output::frmPrintOptions();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.optPrintMode[i]->isHidden(), i != 2) << i;
    EXPECT_TRUE(dialog.optPrintMode[2]->isChecked());
    EXPECT_FALSE(dialog.Picture1->pixmap().isNull());
}
