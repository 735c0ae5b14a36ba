/*
 * Keeps the installed time-slot views in one file-local pointer, replaced by setTimeSlotViews and
 * read by timeSlotViews.
 */
#include "calendar/time_slot_views.h"

namespace calendar {

namespace {
TimeSlotViews* installedTimeSlotViews = nullptr;
}

void setTimeSlotViews(TimeSlotViews* views) {
    installedTimeSlotViews = views;
}

TimeSlotViews* timeSlotViews() {
    return installedTimeSlotViews;
}

}  // namespace calendar
