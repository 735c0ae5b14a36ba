#pragma once

#include <QtGlobal>

#include "calendar/time_slot_views.h"

// The time-slot views as the calendar window reaches them: the program installs one
// TimeSlotViewSet with calendar::setTimeSlotViews at start.
namespace timeslot {

class TimeSlotViewSet : public calendar::TimeSlotViews {
  public:
    void InitDayTable(calendar::FrmTerminliste& w, qint16 ResIndex) override;
    void InitDayTableSelected(calendar::FrmTerminliste& w, qint16 ResIndex) override;
    void InitWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) override;
    void InitResourceWeekTable(calendar::FrmTerminliste& w, const QString& Resources) override;
    void InitPatWeekTable(calendar::FrmTerminliste& w) override;
    void Fill_DayTable(calendar::FrmTerminliste& w, qint32 Kennummer, qint16 ResId) override;
    void Fill_WeekTable(calendar::FrmTerminliste& w, qint16 ResId) override;
    void Fill_ResourceWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) override;
    void Fill_PatWeekTable(calendar::FrmTerminliste& w, qint32 Patient_Id) override;
    void Fill_TimeRows(calendar::FrmTerminliste& w) override;
    // Refills the resource picker as the day plan's layout does: the all-resources entry
    // and the resources of the page shown.
    void Fill_ListResources(calendar::FrmTerminliste& w) override;
    void ShowInconsistentResWarning(calendar::FrmTerminliste& w) override;
    qint16 FitTableToForm(calendar::FrmTerminliste& w) override;
};

// Connects the window's two grid-option boxes (auto-size rows, merge rows) to their
// handlers, once per window; every method of the set does it on its first use of a window.
void connectGridOptionBoxes(calendar::FrmTerminliste& w);

}  // namespace timeslot
