#pragma once

#include <QWidget>
#include <array>

#include "calendar/calendar_services.h"
#include "platform/vb/ole_date.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace editor {

// The small list of matching days that the appointment window's day search shows, on top
// of the other windows. A click on a day shows its plan in the calendar window; a range of
// time rows selected there comes back into the time labels, and the pass button hands
// day and times to the appointment window. Closing only hides it.
class FrmMatchingDaysList : public QWidget {
    Q_OBJECT

  public:
    explicit FrmMatchingDaysList(QWidget* parent = nullptr);

    QLabel* lbHint = nullptr;
    QListWidget* listFoundDates = nullptr;
    QLabel* lbHint2 = nullptr;
    QLabel* lbDatum = nullptr;
    std::array<QLabel*, 2> lbZeit{};
    // ": " between the day and the range, " - " between its times; shown with both sides.
    QLabel* lbDayTimeSeparator = nullptr;
    QLabel* lbTimeSeparator = nullptr;
    QLabel* lbTermin_id = nullptr;
    // The edit stamp of the placeholder in lbTermin_id as it was when the user picked it;
    // -1 when it could not be read (a save then refuses).
    vb::OleDate PickedEditStamp = -1;
    QPushButton* btnPassData = nullptr;

    void Form_Load();
    void Form_Activate();
    void listFoundDates_Click();
    void btnPassData_Click();
    // The calendar window's selection of time rows into the time and id labels.
    void ReceiveSelection(const calendar::TimeRowSelection& selection);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void showSeparators();
    // Closing the list ends the calendar's display of the day's free times.
    void restoreCalendarView();

    // The last press of the mouse in the list hit the day already chosen.
    bool pressedOnCurrent_ = false;
};

// The program's matching-days list, created on first use.
FrmMatchingDaysList& frmMatchingDaysList();
bool frmMatchingDaysListLoaded();
// Hands a selection of the calendar window to the list when it is loaded.
void ReceiveTimeRowSelection(const calendar::TimeRowSelection& selection);

}  // namespace editor
