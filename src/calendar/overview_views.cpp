/*
 * Keeps the installed overview views in one file-local pointer, replaced by setOverviewViews and
 * read by overviewViews.
 */
#include "calendar/overview_views.h"

namespace calendar {

namespace {
OverviewViews* installedOverviewViews = nullptr;
}

void setOverviewViews(OverviewViews* views) {
    installedOverviewViews = views;
}

OverviewViews* overviewViews() {
    return installedOverviewViews;
}

}  // namespace calendar
