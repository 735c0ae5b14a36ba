#pragma once

#include <QString>
#include <QStringList>

namespace calendar {
class FrmTerminliste;
}

// The calendar window of the view benchmarks and the reference data behind it.
namespace bench {

// Installs reference data with `resources` resources named "Resource 1" and so on, all
// defined and active, with the resource types and colours 0 to 3 in turn, four colours,
// the appointment type 1 "Appointment", the hidden day-note type `dayNoteStatus`, the
// weekdays (none worked) and the person word "Patient". Gives the resource list of all
// of them ("D1;D2;...") for the calendar pages.
QString installBaseModel(int resources, int dayNoteStatus);

// Installs the reference data of the practice's database (practice_fixture.h): the base
// model of its resources and day notes, its five services "Service 1" to "Service 5"
// ("S1" ...), the statuses 2 "Blocked" and 3 "Vacation" (no persons) and one operator.
// Gives the resource list of all resources.
QString installPracticeModel();

// The preferences of the view benchmarks: English texts, "hh:nn" and "dd.mm.yyyy", the
// normal appointment colour EEEEEE, the appointment's note in the cells and the services
// and person in the later rows of an appointment.
void setViewPreferences();

// A calendar window of 1600 by 1000 pixels with rows of 240 twips.
calendar::FrmTerminliste* newCalendarWindow();
// A calendar window as newCalendarWindow makes it, with data columns of 600 twips before
// the first fit, one page tab per name (tab i shows page i) and `day` as the shown date.
calendar::FrmTerminliste* newCalendarWindow(const QStringList& tabs, double day);
// Makes `day` the shown date: gCurrentDate and the date box, without its handlers.
void showDate(calendar::FrmTerminliste& w, double day);

// Makes the day-plan page "Day" of `resources` from 07:00 to 20:00 in quarter hours the
// only page of the model.
void installDayPlanPage(const QString& resources);

// A new calendar window with the day plan of page 0 laid out for `day` (not filled yet).
calendar::FrmTerminliste* newDayPlanWindow(double day);

}  // namespace bench
