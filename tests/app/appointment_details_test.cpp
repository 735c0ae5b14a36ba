// The calendar window's command Window › Appointment details in the running program, after
// a window of the settings was opened and closed: it acts on the cell the user left
// current, and on the first cell of the appointments when the user left none.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "calendar/calendar_state.h"
#include "config/frm_pages_config.h"
#include "core/data_storage_test.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "running_program.h"
#include "support/prompt_script.h"

namespace {

class AppointmentDetails : public RunningProgram {
  protected:
    void TearDown() override {
        RunningProgram::TearDown();
        vb::resetClock();
        core::gStorageDateWarned = false;
    }
    // Starts the program with the example appointments on Wednesday 12/16/2026, its
    // calendar window at 1024x768.
    void startAt1024x768() {
        vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(11, 0)); });
        core::gStorageDateWarned = true;
        start(QStringLiteral("EN"), true);
        calendar::FrmTerminliste& w = calendarWindow();
        w.showNormal();
        w.resize(1024, 768);
        QApplication::processEvents();
    }
    // Opens a menu of the calendar window's menu bar and clicks one of its entries.
    void choose(QMenu* menu, QAction* entry) {
        QMenuBar* bar = calendarWindow().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }
    // File › Schedule properties, and the window it opens closed with Esc.
    void closeSchedulePropertiesWithEsc() {
        calendar::FrmTerminliste& w = calendarWindow();
        choose(w.menuFile, w.menuProperties);
        config::FrmPagesConfig& properties = config::frmPagesConfig();
        ASSERT_TRUE(properties.isVisible());
        QTest::keyClick(&properties, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_FALSE(properties.isVisible());
    }
};

// Schedule properties closed with Esc before any cell was clicked: the command opens the
// day plan's first cell (a new appointment at the first time of the first practitioner,
// or the appointment there), twice over, and the day plan stays.
TEST_F(AppointmentDetails, AfterTheSettingsWindowTheyOpenTheFirstCell) {
    startAt1024x768();
    PromptScript prompts;
    calendar::FrmTerminliste& w = calendarWindow();
    const ui::GridModel& g = w.grid();
    ASSERT_EQ(calendar::gTableMode, 0);
    closeSchedulePropertiesWithEsc();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        choose(w.menuWindow, w.menuTermindetails);
        EXPECT_EQ(calendar::gTableMode, 0) << w.windowTitle().toStdString();
        EXPECT_EQ(g.row(), g.fixedRows());
        EXPECT_EQ(g.col(), g.fixedCols());
        editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
        EXPECT_TRUE(appointment.isVisible());
        const qint32 first = w.TableCells.value(g.fixedRows(), g.fixedCols(), 0);
        EXPECT_EQ(appointment.TerminId, first > 0 ? first : -1);
        appointment.close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

// A person's appointment clicked, then Schedule properties closed with Esc: the command
// opens that appointment.
TEST_F(AppointmentDetails, AfterTheSettingsWindowTheyOpenTheCellTheUserLeft) {
    startAt1024x768();
    PromptScript prompts;
    calendar::FrmTerminliste& w = calendarWindow();
    ui::GridModel& g = w.grid();
    int row = g.fixedRows();
    while (row < g.rows() && w.TableCells.value(row, 2, 1) <= 0)
        ++row;
    ASSERT_LT(row, g.rows());
    g.setTopRow(row);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(g.colPosPx(2) + 3, g.rowPosPx(row) + 3));
    const qint32 clicked = w.TableCells.value(row, 2, 0);
    ASSERT_GT(clicked, 0);
    closeSchedulePropertiesWithEsc();
    choose(w.menuWindow, w.menuTermindetails);
    EXPECT_EQ(calendar::gTableMode, 0);
    EXPECT_EQ(g.row(), row);
    EXPECT_EQ(g.col(), 2);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    EXPECT_TRUE(appointment.isVisible());
    EXPECT_EQ(appointment.TerminId, clicked);
    appointment.close();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

}  // namespace
