#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "platform/vb/ole_date.h"

class QComboBox;
class QPushButton;

namespace ui {
class GridView;
}

namespace core {

// The small month calendar in which the user picks a day for a date field. It is never
// modal: the window that opens it (the requester) takes the picked day when it is
// activated again after the picker closed, or at once when told that a day was chosen,
// through TakeCalendarDate. Created once, then only hidden and shown again.
class FrmCalendar : public QWidget {
    Q_OBJECT

  public:
    explicit FrmCalendar(QWidget* parent = nullptr);

    // Controls, under the names the rest of the program uses.
    QComboBox* listMonth;                      // the twelve month names
    QComboBox* listYear;                       // 21 years from the current year minus 3
    std::array<QPushButton*, 2> btnMonthStep;  // 0 one month back, 1 forward
    std::array<QPushButton*, 2> btnYearStep;   // 0 one year back, 1 forward
    ui::GridView* MSFlexGrid1;  // 7 columns Monday..Sunday, a header row and 6 week rows

    // Shows the picker filled for `myDate` (0: gCurrentDate). The date goes back to
    // `requester`, or, without one, to the window that was active when it was called.
    void ShowDate(vb::OleDate myDate, QWidget* requester = nullptr);

    // The date of the current day cell; 0 while the current cell is the header.
    vb::OleDate Value() const;

    // Fills the grid for the month of `myDate` with its day selected, or, for 0, for the
    // month and year chosen in the lists with the day number of the current cell selected.
    void FillDateTable(vb::OleDate myDate);

    // The picked day for `window` when `window` asked for it and the picker has closed
    // since; a day is handed over once.
    bool TakeValueFor(const QWidget* window, vb::OleDate& date);

    // What the user does.
    void listMonth_Click();
    void listYear_Click();
    void btnMonthStep_Click(int Index);
    void btnYearStep_Click(int Index);
    void MSFlexGrid1_DblClick();
    void Form_Deactivate();

  signals:
    // A day was chosen (double-click, Enter, Esc or the close box) for requester, which
    // can take it with TakeCalendarDate at once instead of waiting to be activated.
    void dayChosen(QWidget* requester);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Records the picker as the window left last, marks the day as ready for the requester
    // and hides the window; a day the user chose is announced to the requester.
    void HandBack(bool chosen);
    void stepMonths(int months);

    std::array<vb::OleDate, 42> cellDates_{};
    vb::OleDate shownMonth_ = 0;  // the first of the month shown
    QPointer<QWidget> requester_;
    bool pending_ = false;
};

// The picker, created and registered as a form on first use.
FrmCalendar& frmCalendar();
// True when the picker exists.
bool frmCalendarLoaded();

// For the activation handler of a window that opened the picker: true, with the picked
// day in `date`, when the picker closed after `window` asked it for a day and that day has
// not been handed over yet. Any other window gets false and leaves the day to the
// requester.
bool TakeCalendarDate(const QWidget* window, vb::OleDate& date);

// The short weekday names shown in the grid's header (1 Sunday .. 7 Saturday), from the
// reference data's weekdays once the program installs them; the regional names until then.
void setWeekdayShortNameSource(std::function<QString(int sundayBasedWeekday)> names);

}  // namespace core
