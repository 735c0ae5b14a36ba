#pragma once

#include <QString>

#include "platform/vb/ole_date.h"

namespace core {

// The program's date and time patterns, in the tokens of the language's Format
// ("dd.mm.yyyy", "hh:nn", "h:nn A/P"). Set by InitGlobalTexts from the regional settings.
extern QString gDateFormat;         // the regional short date, e.g. dd.mm.yyyy
extern QString gDateSeparator;      // its separator, e.g. "."
extern QString gDayMonthFormat;     // the short date without its year, e.g. dd.mm.
extern QString gTimeFormat;         // "h:nn A/P" with gUseMilitaryTime, else "hh:nn"
extern QString gDateTimeFormat;     // gDateFormat & " hh:nn"
extern QString gDateTimeSecFormat;  // gDateFormat & " hh:nn:ss"

// The preference for the 12-hour clock; the preferences set it, InitGlobalTexts reads it.
extern bool gUseMilitaryTime;

// Sets gDateFormat, gDateSeparator and gDayMonthFormat from the regional short date.
void InitDateFormat();

// Sets gDateFormat, gDateSeparator and gDayMonthFormat from the date 22 November 3333
// written in a regional short-date form: its digits 1, 2 and 3 stand for month, day and
// year alone ("22.11.3333" gives "dd.mm.yyyy", "3333-11-22" "yyyy-mm-dd"). Every other
// character is kept; the last of them is the separator.
void setDateFormatFromSample(const QString& sample);

// A typed date in gDateFormat, or "" when the text is no date. Six or eight digits
// without separators are read as two digits of day or month, two more and the year.
QString FormatDateInput(const QString& text);

// A typed time in gTimeFormat, or "" when the text is no time; a bare hour of one or
// two characters counts as full hour.
QString FormatTimeInput(const QString& text);

// The Monday of the week (Monday to Sunday) in which `date` lies, at the same time of day.
vb::OleDate GetWeekStart(vb::OleDate date);

// Empties the patterns and clears gUseMilitaryTime, as before the first start.
void resetDateFormats();

}  // namespace core
