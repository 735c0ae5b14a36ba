#pragma once

#include <QString>

namespace settings {

// The WHERE clause (with the word WHERE) that selects the past appointments: those that
// ended more than N days before the statement runs (N below 1 counts as 1) and began
// after 1 January 2005, sparing, when patternDateText is a date, the pattern week that
// starts on that date.
QString OldTermineFilter(int N, const QString& patternDateText);

}  // namespace settings
