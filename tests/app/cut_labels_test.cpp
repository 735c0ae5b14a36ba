// The windows a receptionist works in, in each language of the interface: no label,
// button or box shows its text cut.
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/texts.h"
#include "cut_texts.h"
#include "editor/frm_terminsuche.h"
#include "persons/frm_adressen.h"
#include "platform/ui/grid_view.h"
#include "running_program.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"

namespace {

class CutLabels : public RunningProgram, public ::testing::WithParamInterface<const char*> {
  protected:
    // Checks every tab of the window.
    void expectWhole(QWidget* window, const char* name) {
        QApplication::processEvents();
        const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
        QStringList cut = CutTexts(window);
        for (QTabWidget* tab : tabs) {
            for (int i = 0; i < tab->count(); ++i) {
                if (!tab->isTabEnabled(i) || !tab->isVisibleTo(window))
                    continue;
                tab->setCurrentIndex(i);
                QApplication::processEvents();
                cut << CutTexts(window);
            }
            tab->setCurrentIndex(0);
        }
        cut.removeDuplicates();
        EXPECT_TRUE(cut.isEmpty()) << name << " in " << GetParam() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_P(CutLabels, ReceptionistWindowsShowEveryTextWhole) {
    start(QString::fromLatin1(GetParam()));
    calendar::FrmTerminliste& w = calendarWindow();
    const QRect screen = w.screen()->availableGeometry();
    if (screen.width() < 1024 || screen.height() < 738) {
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    }
    PromptScript prompts;
    expectWhole(&w, "calendar");

    const ui::GridModel& g = w.grid();
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    appointment.btnShowReserveDetails->click();
    expectWhole(&appointment, "appointment");
    appointment.close();

    // The appointment list of the empty new record asks for a name first.
    prompts.expectMessage(
        core::LoadText(1344).section(QLatin1Char('\n'), 0, 0).section(QStringLiteral("%s"), 0, 0));
    w.menuPatient->trigger();
    expectWhole(&persons::frmAdressen(), "person");
    persons::frmAdressen().hide();

    w.menuPreferences->trigger();
    expectWhole(&settings::frmVorgaben(), "settings");
}

INSTANTIATE_TEST_SUITE_P(Languages, CutLabels, ::testing::Values("EN", "DE", "SP"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
