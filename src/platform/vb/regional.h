#pragma once

#include <QChar>
#include <QString>

namespace vb {

// The regional settings that dates and numbers follow, read from the default QLocale
// each time they are asked for (tests fix the locale with QLocale::setDefault).

// The order of day, month and year in the regional short date.
enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };
DateOrder regionalDateOrder();

// The character between the parts of the short date ("." in Germany, "/" in the US).
QChar regionalDateSeparator();
// The character between hours and minutes.
QChar regionalTimeSeparator();

// The short date as a QLocale pattern, always with a four-digit year.
QString regionalShortDatePattern();
// The long time as a QLocale pattern, without a time zone.
QString regionalLongTimePattern();

// Names of weekdays (1 Sunday .. 7 Saturday) and months (1 .. 12). Abbreviated names come
// without a trailing full stop ("Mo", not "Mo.").
QString regionalDayName(int sundayBasedWeekday, bool abbreviate);
QString regionalMonthName(int month, bool abbreviate);

// The texts for before and after noon ("AM" and "PM" where the region has none of its own).
QString regionalAmText();
QString regionalPmText();

}  // namespace vb
