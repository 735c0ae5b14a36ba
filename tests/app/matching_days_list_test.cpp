// The matching-days list in the running program, as a receptionist uses it: the days on
// which the ticked resource is free are listed, one is clicked, a time range is picked in
// the calendar and taken over, and the list is closed.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "calendar/calendar_state.h"
#include "core/date_formats.h"
#include "core/program_state.h"
#include "cut_texts.h"
#include "editor/frm_matching_days_list.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "running_program.h"
#include "support/prompt_script.h"

namespace {

class MatchingDaysListTest : public RunningProgram {
  protected:
    // The centre of a cell of the calendar's grid, in its viewport.
    QPoint cellCentre(int row, int col) {
        const ui::GridModel& g = calendarWindow().grid();
        return {g.colPosPx(col) + g.colWidthPx(col) / 2, g.rowPosPx(row) + g.rowHeightPx(row) / 2};
    }
    // A new appointment in the first resource's column and the list of its free days.
    editor::FrmMatchingDaysList& searchDays() {
        calendar::FrmTerminliste& w = calendarWindow();
        const QPoint cell = cellCentre(w.grid().topRow(), 1);
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
        EXPECT_TRUE(appointment.isVisible());
        QTest::mouseClick(appointment.btnFindDay, Qt::LeftButton);
        return editor::frmMatchingDaysList();
    }
    void clickDay(editor::FrmMatchingDaysList& list, int row) {
        QListWidget* days = list.listFoundDates;
        QTest::mouseClick(days->viewport(), Qt::LeftButton, Qt::NoModifier,
                          days->visualItemRect(days->item(row)).center());
    }
    // The line of the day and range taken over, as the list shows it.
    static QString takenLine(const editor::FrmMatchingDaysList& list) {
        QString line;
        for (const QLabel* part : {list.lbDatum, list.lbDayTimeSeparator, list.lbZeit[0],
                                   list.lbTimeSeparator, list.lbZeit[1]})
            if (part->isVisible())
                line += part->text();
        return line;
    }
};

TEST_F(MatchingDaysListTest, ADayIsShownAtTheFirstClickAndTakenOverWhole) {
    start();
    calendar::FrmTerminliste& calendarWindow = this->calendarWindow();
    calendarWindow.resize(1000, 600);
    QApplication::processEvents();
    PromptScript prompts;
    editor::FrmMatchingDaysList& list = searchDays();
    ASSERT_GT(list.listFoundDates->count(), 3);
    const vb::OleDate today = core::gCurrentDate;
    const QString title = calendarWindow.windowTitle();

    // The list's window comes to the front: no day is chosen, none is shown, and the
    // calendar does not take the front from it.
    list.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&list] { return list.isActiveWindow(); }, 1000));
    EXPECT_EQ(core::gCurrentDate, today);
    EXPECT_EQ(calendarWindow.windowTitle(), title);

    // The first click shows its day, with its free times.
    const vb::OleDate day = list.listFoundDates->item(2)->data(Qt::UserRole).toLongLong();
    clickDay(list, 2);
    EXPECT_EQ(core::gCurrentDate, day);
    const QString dayText = vb::Format(vb::Variant::fromDate(day), core::gDateFormat);
    EXPECT_EQ(list.lbDatum->text(), dayText);
    EXPECT_TRUE(calendarWindow.windowTitle().startsWith(QStringLiteral("Available times")))
        << calendarWindow.windowTitle().toStdString();

    // Three rows picked with the mouse in the calendar: the day and the range read whole.
    ui::GridView* grid = calendarWindow.MSFlexGrid1;
    const int first = calendarWindow.grid().topRow() + 1;
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(first, 1));
    QTest::mouseMove(grid->viewport(), cellCentre(first + 1, 1));
    QTest::mouseMove(grid->viewport(), cellCentre(first + 2, 1));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(first + 2, 1));
    const QString from = calendarWindow.grid().textMatrix(first, 0);
    const QString to = vb::Format(
        vb::Variant::fromDate(vb::TimeValue(calendarWindow.grid().textMatrix(first + 2, 0)) +
                              calendarWindow.SlotLength),
        core::gTimeFormat);
    EXPECT_EQ(takenLine(list), dayText + QStringLiteral(": ") + from + QStringLiteral(" - ") + to);
    EXPECT_EQ(CutTexts(&list), QStringList());

    // Closing the list ends the display of free times: the calendar's title is its view's.
    list.close();
    EXPECT_FALSE(calendar::gMatchingDaysListOpen);
    EXPECT_FALSE(calendarWindow.windowTitle().startsWith(QStringLiteral("Available times")))
        << calendarWindow.windowTitle().toStdString();
    EXPECT_TRUE(calendarWindow.windowTitle().contains(calendarWindow.tbFormDate->text()));
    EXPECT_EQ(core::gCurrentDate, day);
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

}  // namespace
