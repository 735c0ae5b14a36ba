#pragma once

#include <QtGlobal>

namespace calendar {
class FrmTerminliste;
}

// The layout of the day plan (view 0): a fixed header row with the resource names, a
// fixed time column, and one row per time slot of the day.
namespace timeslot {

// Lays out the day plan of the calendar page CurrentPageId: one column per resource of
// the page in page order (every defined resource for a page without a list), or only
// resource ResIndex when it is 0 or more; the page's day range and slot length; the day
// plan's controls shown; the view options off; the resource picker filled. A page with
// no usable resource shows text 411 and no data rows. Does nothing without resources.
void InitDayTable(calendar::FrmTerminliste& w, qint16 ResIndex);

// Lays out the day plan of the resources ticked in the appointment window (Marked), in id
// order, over the day range and slot length of the pages that show resource ResIndex.
// The resource picker is hidden; the view options stay as they are.
void InitDayTableSelected(calendar::FrmTerminliste& w, qint16 ResIndex);

// Replaces the data rows by one row per slot from gDayStart to gDayEnd (at least one),
// each labelled with its time in gTimeFormat, full hours marked &HA0FF; sets HasTimeRows.
void Fill_TimeRows(calendar::FrmTerminliste& w);

}  // namespace timeslot
