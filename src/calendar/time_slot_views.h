#pragma once

#include <QString>
#include <QtGlobal>

// The time-slot views (day plan, one-week plan, week of one resource or of one person)
// as the calendar window reaches them. The program installs them at start; without an
// installation a time-slot mode shows an empty grid with its title.
namespace calendar {

class FrmTerminliste;

class TimeSlotViews {
  public:
    virtual ~TimeSlotViews() = default;
    virtual void InitDayTable(FrmTerminliste& w, qint16 ResIndex) = 0;
    virtual void InitDayTableSelected(FrmTerminliste& w, qint16 ResIndex) = 0;
    virtual void InitWeekTable(FrmTerminliste& w, qint16 ResIndex) = 0;
    virtual void InitResourceWeekTable(FrmTerminliste& w, const QString& Resources) = 0;
    virtual void InitPatWeekTable(FrmTerminliste& w) = 0;
    virtual void Fill_DayTable(FrmTerminliste& w, qint32 Kennummer, qint16 ResId) = 0;
    virtual void Fill_WeekTable(FrmTerminliste& w, qint16 ResId) = 0;
    virtual void Fill_ResourceWeekTable(FrmTerminliste& w, qint16 ResIndex) = 0;
    virtual void Fill_PatWeekTable(FrmTerminliste& w, qint32 Patient_Id) = 0;
    virtual void Fill_TimeRows(FrmTerminliste& w) = 0;
    virtual void Fill_ListResources(FrmTerminliste& w) = 0;
    virtual void ShowInconsistentResWarning(FrmTerminliste& w) = 0;
    virtual qint16 FitTableToForm(FrmTerminliste& w) = 0;
};

// Installs the views (nullptr: none); the calendar window does not take ownership.
void setTimeSlotViews(TimeSlotViews* views);
TimeSlotViews* timeSlotViews();

}  // namespace calendar
