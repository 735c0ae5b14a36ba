#pragma once

#include <QString>

#include "platform/vb/ole_date.h"

namespace core {

// A duration below one day as hours and minutes in gTimeFormat; under a 12-hour format
// as "h:nn" ("0:45"), since the format would show it as a time of day ("12:45 A").
QString FormatDuration(vb::OleDate duration);

// A typed duration as FormatDuration shows it, or "" when the text is no time; a bare
// hour of one or two characters counts as full hours.
QString FormatDurationInput(const QString& text);

}  // namespace core
