// A receptionist's page switches in the running program: whatever was scrolled before,
// a view laid out anew shows no box.
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include "calendar/calendar_state.h"
#include "core/program_state.h"
#include "editor/frm_matching_days_list.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/grid_view.h"
#include "running_program.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"

namespace {

class PageSwitchTest : public RunningProgram {
  protected:
    // Scrolls the calendar grid to its last rows, as dragging the scroll bar down does.
    void scrollDown() {
        calendar::FrmTerminliste& w = calendarWindow();
        QScrollBar* bar = w.MSFlexGrid1->verticalScrollBar();
        bar->setValue(bar->maximum());
        ASSERT_GT(w.grid().topRow(), w.grid().fixedRows());
    }
    void clickTab(int index) {
        QTabBar* tabs = calendarWindow().TabStrip1;
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    }
};

TEST_F(PageSwitchTest, DayAndWeekPlanSwitchesShowNoBox) {
    start();
    calendar::FrmTerminliste& w = calendarWindow();
    w.resize(1000, 420);
    QApplication::processEvents();
    PromptScript prompts;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        scrollDown();
        clickTab(1);
        EXPECT_EQ(calendar::gTableMode, 9);
        scrollDown();
        clickTab(0);
        EXPECT_EQ(calendar::gTableMode, 0);
        scrollDown();
        pressKey(Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(calendar::gTableMode, 9);
        scrollDown();
        pressKey(Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(calendar::gTableMode, 0);
    }
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

TEST_F(PageSwitchTest, ClosingTheSettingsAndChoosingAFoundDayShowNoBox) {
    start();
    calendar::FrmTerminliste& w = calendarWindow();
    w.resize(1000, 420);
    QApplication::processEvents();
    PromptScript prompts;
    scrollDown();
    pressKey(Qt::Key_F2, Qt::AltModifier);
    settings::frmVorgaben().close();
    QApplication::processEvents();
    EXPECT_EQ(calendar::gTableMode, 0);

    // A new appointment in the first resource's column, and the days it has free.
    const ui::GridModel& g = w.grid();
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.topRow()) + 3);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    ASSERT_TRUE(appointment.isVisible());
    appointment.btnFindDay->click();
    editor::FrmMatchingDaysList& list = editor::frmMatchingDaysList();
    ASSERT_GT(list.listFoundDates->count(), 2);
    QListWidget* days = list.listFoundDates;
    const auto clickDay = [days](int row) {
        QTest::mouseClick(days->viewport(), Qt::LeftButton, Qt::NoModifier,
                          days->visualItemRect(days->item(row)).center());
    };
    for (int row : {2, 0, 1}) {
        scrollDown();
        clickDay(row);
        EXPECT_EQ(calendar::gTableMode, 0);
    }
    // The day already chosen, clicked again after the calendar moved on, shows again.
    const vb::OleDate chosen = core::gCurrentDate;
    pressKey(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(calendar::gTableMode, 9);
    clickDay(1);
    EXPECT_EQ(calendar::gTableMode, 0);
    EXPECT_EQ(core::gCurrentDate, chosen);
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

// From a view that is no page, a click on the current tab shows its page again.
TEST_F(PageSwitchTest, TheCurrentTabLeadsBackFromAPersonsAppointments) {
    start();
    calendar::FrmTerminliste& w = calendarWindow();
    w.ShowPatientenTermine(1);
    EXPECT_EQ(calendar::gTableMode, 1);
    ASSERT_EQ(w.TabStrip1->currentIndex(), 0);
    clickTab(0);
    EXPECT_EQ(calendar::gTableMode, 0);
}

}  // namespace
