// A receptionist's page switches in the running program: whatever was scrolled before,
// a view laid out anew shows no box.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "calendar/calendar_state.h"
#include "core/data_storage_test.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "editor/frm_matching_days_list.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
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

// Whichever way the user leaves the day plan for a view that is no page's (a list, one
// resource's week, a person's week) and whichever way leads back, the label beside the date
// and the selected page tab name the view shown: the calendar week beside the date views,
// the list's title beside a list, and no tab selected while no page's view is shown.
TEST_F(PageSwitchTest, TheLabelAndTheSelectedTabNameTheViewShown) {
    // Wednesday 12/16/2026, in calendar week 51.
    vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(11, 0)); });
    core::gStorageDateWarned = true;
    start(QStringLiteral("EN"), true);
    // Beside the example pages, one that lists a day's appointments in sequence, stored as
    // the page editor stores it and taken up by reloading the definitions.
    core::gDB.execute(QStringLiteral("INSERT INTO Pages (Kennummer, Name, Resources, PageType, "
                                     "page_order_id, TableTimeDiff, ZeitBeginn, ZeitEnde, "
                                     "DisplayDays, pg_min_duration_filter, pg_apptype_filter) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {6, QStringLiteral("Day sequence"), QStringLiteral("D1;D2;D3;"), 18, 7, 15,
                       7.5 / 24.0, 18.0 / 24.0, 1, 0, QString()});
    calendarWindow().menuReloadRessources->trigger();
    QApplication::processEvents();
    calendar::FrmTerminliste& w = calendarWindow();
    w.resize(1000, 600);
    QApplication::processEvents();
    int sequenceTab = -1;
    for (int t = 0; t < w.TabStrip1->count(); ++t) {
        if (refdata::gPages.value(w.TabStrip1->tabData(t).toInt()).PageType == 18)
            sequenceTab = t;
    }
    ASSERT_GE(sequenceTab, 0);
    PromptScript prompts;
    const QString week = QStringLiteral("CW 51");
    const ui::GridModel& g = w.grid();

    // Selects a cell of the day plan that holds a person's appointment, as a click does.
    const auto clickPersonsCell = [&] {
        int row = g.fixedRows();
        while (row < g.rows() && w.TableCells.value(row, 1, 1) <= 0)
            ++row;
        ASSERT_LT(row, g.rows());
        w.MSFlexGrid1->setFocus();
        w.grid().setTopRow(row);
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(g.colPosPx(1) + 3, g.rowPosPx(row) + 3));
    };
    const struct {
        const char* name;
        std::function<void()> open;
        int mode;
        bool listTitle;  // the label shows the list's title; else the week or nothing
    } away[] = {
        {"Window > Vacations list", [&] { w.menuUrlaubsplan->trigger(); }, 4, true},
        {"a person's appointments",
         [&] {
             clickPersonsCell();
             QTest::mouseClick(w.btnShowPatientenTermine, Qt::LeftButton);
         },
         1, true},
        {"a resource's header double-clicked",
         [&] {
             QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                                QPoint(g.colPosPx(1) + 3, g.rowPosPx(0) + 3));
         },
         8, false},
        {"a person's week",
         [&] {
             clickPersonsCell();
             QTest::mouseClick(w.btnPatWeek, Qt::LeftButton);
         },
         11, false},
    };
    const auto clickTab = [this](int index) { return [this, index] { this->clickTab(index); }; };
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [this, key, modifiers] { pressKey(key, modifiers); };
    };
    const struct {
        const char* name;
        std::function<void()> open;
        int mode;
        int tab;
    } back[] = {
        {"Ctrl+1", press(Qt::Key_1, Qt::ControlModifier), 0, 0},
        {"a click on the first tab", clickTab(0), 0, 0},
        {"Ctrl+2", press(Qt::Key_2, Qt::ControlModifier), 9, 1},
        {"a click on the second tab", clickTab(1), 9, 1},
        {"Window > the second page", [&] { w.menuPages.at(1)->trigger(); }, 9, 1},
        // A day's sequence shows its day's calendar week as the day plan does.
        {"a click on the day's sequence tab", clickTab(sequenceTab), 17, sequenceTab},
        {"the settings window closed",
         [&] {
             pressKey(Qt::Key_F2, Qt::AltModifier);
             settings::frmVorgaben().close();
         },
         0, 0},
    };
    // As the tabs are drawn: the first one selected beside the day plan, not beside a list,
    // and selected again back at the day plan.
    const auto firstTab = [&w] { return w.TabStrip1->grab(w.TabStrip1->tabRect(0)).toImage(); };
    const QImage dayPlanShown = firstTab();
    w.menuUrlaubsplan->trigger();
    QApplication::processEvents();
    EXPECT_NE(firstTab(), dayPlanShown);
    pressKey(Qt::Key_1, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(firstTab(), dayPlanShown);

    for (const auto& from : away) {
        for (const auto& to : back) {
            SCOPED_TRACE(std::string(from.name) + ", then " + to.name);
            pressKey(Qt::Key_1, Qt::ControlModifier);
            ASSERT_EQ(calendar::gTableMode, 0);
            from.open();
            QApplication::processEvents();
            ASSERT_EQ(calendar::gTableMode, from.mode);
            EXPECT_EQ(w.TabStrip1->selectedTab(), -1);
            if (w.lbKalenderwoche->isVisible() && from.listTitle) {
                EXPECT_TRUE(w.windowTitle().startsWith(w.lbKalenderwoche->text() + "  "))
                    << w.lbKalenderwoche->text().toStdString() << " | "
                    << w.windowTitle().toStdString();
            } else if (w.lbKalenderwoche->isVisible()) {
                EXPECT_EQ(w.lbKalenderwoche->text(), week);
            }

            to.open();
            QApplication::processEvents();
            EXPECT_EQ(calendar::gTableMode, to.mode);
            EXPECT_TRUE(w.lbKalenderwoche->isVisible());
            EXPECT_EQ(w.lbKalenderwoche->text(), week);
            EXPECT_EQ(w.TabStrip1->selectedTab(), to.tab);
            EXPECT_EQ(w.TabStrip1->currentIndex(), to.tab);
        }
    }
    // A list's Day view command shows the day plan of the list's day (none chosen here:
    // the date shown) beside its calendar week.
    w.menuUrlaubsplan->trigger();
    w.menuTagesansicht->trigger();
    QApplication::processEvents();
    EXPECT_EQ(calendar::gTableMode, 0);
    EXPECT_TRUE(w.lbKalenderwoche->isVisible());
    EXPECT_EQ(w.lbKalenderwoche->text(), week);
    EXPECT_EQ(w.TabStrip1->selectedTab(), 0);

    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    vb::resetClock();
    core::gStorageDateWarned = false;
}

}  // namespace
