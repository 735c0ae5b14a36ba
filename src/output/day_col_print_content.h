#pragma once

namespace calendar {
class FrmTerminliste;
}

namespace output {

// Builds the text of the day plan's print column into w.PrintTitle2: the title, the
// column's header and a blank line, then one line per appointment of that column's
// resource on the day shown, read from the database in start order: the start time, a
// TAB, the status word (types 2 and above), the person, "; " and the wrapped note, the
// other resources in square brackets and " : " with the services' short names ("?" for
// an appointment with none of these). An unknown resource or service id is skipped.
// Without a date in the date box nothing changes; outside the day plan an error box.
void GetDayColPrintContent(calendar::FrmTerminliste& w);

}  // namespace output
