// Every window of the running program opens whole inside the available area of the
// screen, wherever the calendar window stands. The test runs on the screen the test
// program has; the build also runs it on 1280x1024 and 1024x768 screens with window
// frames.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "core/date_picker.h"
#include "editor/frm_matching_days_list.h"
#include "editor/frm_terminsuche.h"
#include "output/frm_print_options.h"
#include "persons/frm_adressen.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/window_placement.h"
#include "running_program.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"

namespace {

// Each case traces one rule on a 1280x1024 screen. A frame past the right edge moves left by its
// overflow: 1040+700 is 1740, 460 too far, so x becomes 580. One below the bottom moves up:
// 600+480 is 1080, so y becomes 544. A negative corner moves to 0, and a size larger than the
// screen is cut to the screen's.
TEST(FitFrameInto, KeepsWhatFitsMovesInsideAndShrinks) {
    const QRect screen(0, 0, 1280, 1024);
    const struct {
        const char* name;
        QRect frame;
        QRect fitted;
    } cases[] = {
        {"fits", {400, 20, 700, 600}, {400, 20, 700, 600}},
        {"right edge cut", {1040, 20, 700, 600}, {580, 20, 700, 600}},
        {"below the bottom", {10, 600, 640, 480}, {10, 544, 640, 480}},
        {"left of the screen", {-50, -10, 300, 200}, {0, 0, 300, 200}},
        {"wider than the screen", {10, 10, 1283, 700}, {0, 10, 1280, 700}},
        {"larger both ways", {-5, -5, 2000, 1500}, {0, 0, 1280, 1024}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::fitFrameInto(c.frame, screen), c.fitted) << c.name;
    }
    // A screen that does not start at the origin. The frame fits across at x 1300, but its bottom
    // at 1100 passes 768, so it moves up to 768-200 = 568.
    EXPECT_EQ(ui::fitFrameInto({1300, 900, 200, 200}, QRect(1280, 0, 1024, 768)),
              QRect(1300, 568, 200, 200));
}

enum class Place { Maximised, LeftHalf, RightHalf };

class WindowPlacement : public RunningProgram, public ::testing::WithParamInterface<Place> {
  protected:
    // The available geometry leaves out panels and docks, and follows whichever screen the
    // calendar window is on.
    QRect available() { return calendarWindow().screen()->availableGeometry(); }

    void placeCalendar() {
        calendar::FrmTerminliste& w = calendarWindow();
        const QRect area = available();
        if (GetParam() == Place::Maximised) {
            w.showMaximized();
        } else {
            w.showNormal();
            const int half = area.width() / 2;
            // The margins are the differences between the shown window's frame and its client
            // geometry. setGeometry takes the client area, so the margins are removed and the
            // frame, not the client, fills the half.
            const QMargins frame(w.geometry().left() - w.frameGeometry().left(),
                                 w.geometry().top() - w.frameGeometry().top(),
                                 w.frameGeometry().right() - w.geometry().right(),
                                 w.frameGeometry().bottom() - w.geometry().bottom());
            // On an area 1280 wide that starts at 0, LeftHalf's frame spans x 0 to 639 and
            // RightHalf's spans x 640 to 1279, each at full height.
            const QRect outer(area.left() + (GetParam() == Place::RightHalf ? half : 0), area.top(),
                              half, area.height());
            w.setGeometry(outer.marginsRemoved(frame));
        }
        // Handles pending events so that the calendar window's new state takes effect before any
        // other window opens.
        QApplication::processEvents();
    }

    void expectWhole(QWidget* window, const char* name) {
        ASSERT_NE(window, nullptr) << name;
        // Pending events are handled first, so the window's final position is what gets checked.
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << name;
        // Checks the frame and not the client geometry, so the title bar and borders must fit too.
        EXPECT_TRUE(available().contains(window->frameGeometry()))
            << name << " at " << window->frameGeometry().x() << "," << window->frameGeometry().y()
            << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height()
            << " on " << available().width() << "x" << available().height();
    }
};

TEST_P(WindowPlacement, EveryWindowOpensWholeOnTheScreen) {
    start();
    // The height bound is 30 below 768, so a 1024x768 screen whose available area loses up to 30
    // pixels still runs the test.
    if (available().width() < 1024 || available().height() < 738) {
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    }
    placeCalendar();
    calendar::FrmTerminliste& w = calendarWindow();
    PromptScript prompts;

    // A new appointment from the first empty cell, and its matching days.
    const ui::GridModel& g = w.grid();
    // Column 1 of the first row below the fixed rows, 3 pixels in from the cell's corner, so the
    // click lands inside the cell.
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // The double click on this cell is what opens the appointment window checked next.
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    expectWhole(&appointment, "appointment window");
    appointment.btnFindDay->click();
    expectWhole(&editor::frmMatchingDaysList(), "matching days");
    appointment.close();

    // Makes the calendar window active again before its menu action is triggered.
    w.activateWindow();
    w.menuPatient->trigger();
    expectWhole(&persons::frmAdressen(), "person window");
    persons::frmAdressen().close();

    w.btnPrint->click();
    expectWhole(ui::findForm(QStringLiteral("frmPrintOptions")), "print options");
    ui::findForm(QStringLiteral("frmPrintOptions"))->close();

    // Double-clicking the date field opens the date picker, which is found by its form name.
    QTest::mouseDClick(w.tbFormDate, Qt::LeftButton);
    expectWhole(ui::findForm(QStringLiteral("frmCalendar")), "date picker");
    ui::findForm(QStringLiteral("frmCalendar"))->close();

    w.menuPreferences->trigger();
    settings::FrmVorgaben& preferences = settings::frmVorgaben();
    expectWhole(&preferences, "settings window");
    // The SQL console and the table editor both open from the settings window, which stays open
    // for both.
    preferences.cmdSQL->click();
    expectWhole(ui::findForm(QStringLiteral("frmSQL")), "SQL console");
    preferences.btnWeekdays->click();
    expectWhole(ui::findForm(QStringLiteral("frmResourcen")), "table editor");
}

// Names each instance by its placement, e.g.
// CalendarWindow/WindowPlacement.EveryWindowOpensWholeOnTheScreen/LeftHalf. The final return is
// there only because some compilers warn about a missing return after a full switch.
INSTANTIATE_TEST_SUITE_P(CalendarWindow, WindowPlacement,
                         ::testing::Values(Place::Maximised, Place::LeftHalf, Place::RightHalf),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Place::Maximised:
                                     return std::string("Maximised");
                                 case Place::LeftHalf:
                                     return std::string("LeftHalf");
                                 case Place::RightHalf:
                                     return std::string("RightHalf");
                             }
                             return std::string();
                         });

}  // namespace
