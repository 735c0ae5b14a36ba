/*
 * Implements the calendar window's time-slot view interface by forwarding each call to the free
 * function of the same name in namespace timeslot. Before forwarding, the init, fill and fit calls
 * first connect the window's two grid-option checkboxes to their handlers. A window property
 * records that this was done, so it happens once per window whichever call comes first.
 * Fill_TimeRows, Fill_ListResources and ShowInconsistentResWarning forward without connecting.
 */
#include "views/timeslot/time_slot_view_set.h"

#include <QCheckBox>
#include <QVariant>

#include "calendar/frm_terminliste.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/day_plan_fill.h"
#include "views/timeslot/day_plan_layout.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/one_week_plan.h"
#include "views/timeslot/person_week.h"
#include "views/timeslot/resource_picker.h"
#include "views/timeslot/resource_week.h"

namespace timeslot {

namespace {

// The window property that marks the grid-option boxes as connected.
constexpr const char* kOptionsConnected = "timeslotGridOptionsConnected";

}  // namespace

void connectGridOptionBoxes(calendar::FrmTerminliste& w) {
    // The mark is stored on the window itself, so a second call for the same window returns here.
    // Without it, each call would add another connection and one click would run the handler
    // several times.
    if (w.property(kOptionsConnected).toBool())
        return;
    w.setProperty(kOptionsConnected, true);
    // The lambdas capture a pointer to the window. Passing &w as the context object makes Qt drop
    // each connection when the window is destroyed.
    calendar::FrmTerminliste* window = &w;
    // A box that is null now is skipped. Because the property is already set, later calls will not
    // connect that box either.
    if (w.chkTableAutosizeRows != nullptr)
        QObject::connect(w.chkTableAutosizeRows, &QCheckBox::clicked, &w,
                         [window] { chkTableAutosizeRows_Click(*window); });
    if (w.chkTableMergeRows != nullptr)
        QObject::connect(w.chkTableMergeRows, &QCheckBox::clicked, &w,
                         [window] { chkTableMergeRows_Click(*window); });
}

void TimeSlotViewSet::InitDayTable(calendar::FrmTerminliste& w, qint16 ResIndex) {
    connectGridOptionBoxes(w);
    timeslot::InitDayTable(w, ResIndex);
}

void TimeSlotViewSet::InitDayTableSelected(calendar::FrmTerminliste& w, qint16 ResIndex) {
    connectGridOptionBoxes(w);
    timeslot::InitDayTableSelected(w, ResIndex);
}

void TimeSlotViewSet::InitWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) {
    connectGridOptionBoxes(w);
    timeslot::InitWeekTable(w, ResIndex);
}

void TimeSlotViewSet::InitResourceWeekTable(calendar::FrmTerminliste& w, const QString& Resources) {
    connectGridOptionBoxes(w);
    timeslot::InitResourceWeekTable(w, Resources);
}

void TimeSlotViewSet::InitPatWeekTable(calendar::FrmTerminliste& w) {
    connectGridOptionBoxes(w);
    timeslot::InitPatWeekTable(w);
}

void TimeSlotViewSet::Fill_DayTable(calendar::FrmTerminliste& w, qint32 Kennummer, qint16 ResId) {
    connectGridOptionBoxes(w);
    timeslot::Fill_DayTable(w, Kennummer, ResId);
}

void TimeSlotViewSet::Fill_WeekTable(calendar::FrmTerminliste& w, qint16 ResId) {
    connectGridOptionBoxes(w);
    timeslot::Fill_WeekTable(w, ResId);
}

void TimeSlotViewSet::Fill_ResourceWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) {
    connectGridOptionBoxes(w);
    timeslot::Fill_ResourceWeekTable(w, ResIndex);
}

void TimeSlotViewSet::Fill_PatWeekTable(calendar::FrmTerminliste& w, qint32 Patient_Id) {
    connectGridOptionBoxes(w);
    timeslot::Fill_PatWeekTable(w, Patient_Id);
}

// Unlike the init and fill methods, this one does not connect the option boxes.
void TimeSlotViewSet::Fill_TimeRows(calendar::FrmTerminliste& w) {
    timeslot::Fill_TimeRows(w);
}

void TimeSlotViewSet::Fill_ListResources(calendar::FrmTerminliste& w) {
    // Passes the id of the shown page; the other arguments are fixed here.
    timeslot::Fill_ListResources(w, -1, true, w.CurrentPageId, false);
}

void TimeSlotViewSet::ShowInconsistentResWarning(calendar::FrmTerminliste& w) {
    timeslot::ShowInconsistentResWarning(w);
}

// Returns whatever timeslot::FitTableToForm returns, unchanged.
qint16 TimeSlotViewSet::FitTableToForm(calendar::FrmTerminliste& w) {
    connectGridOptionBoxes(w);
    return timeslot::FitTableToForm(w);
}

}  // namespace timeslot
