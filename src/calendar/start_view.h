#pragma once

namespace calendar {

// Shows the calendar window in this workstation's start view (gStartupForm): 0 the first
// page, n > 0 the page with index n - 1, n < 0 view mode -n on the date shown. The first
// use creates and sets up the window.
void ShowWorkstationStartView();

// Makes core::ShowStartView show the calendar window as above.
void InstallStartView();

}  // namespace calendar
