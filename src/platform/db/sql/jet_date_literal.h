#pragma once

#include <QString>
#include <optional>

#include "platform/vb/ole_date.h"

namespace db {

// Reads the text between the # characters of a Jet date literal as an OLE date, the way the
// engine reads such literals whatever the regional settings say:
// - a date of three numbers separated by "/", "-" or "." is month, day, year (US order),
//   or year, month, day when the first number has four digits; a month above 12 with a day
//   of at most 12 is read as day, month, year; two-digit years 00..29 are 2000..2029,
//   30..99 are 1930..1999;
// - a date may name its month in English ("5-Jan-2024", "January 5, 2024");
// - two numbers alone are month and day of the current year (currentYear);
// - a time is h[:nn[:ss]] with an optional AM/PM (or A/P); a time alone gives a time on
//   day 0; "10 AM" needs no minutes;
// Returns nothing when the text is no valid date or time.
std::optional<vb::OleDate> parseJetDateLiteral(const QString& text, int currentYear);

// True when the literal's value depends on the current year (a date without a year).
bool jetDateLiteralNeedsYear(const QString& text);

// The value of a date literal in a statement, a date without a year in the current year
// (`usedCurrentYear`, when given, tells whether it was); raises DbError (kErrSyntax) for a
// text that is no valid date or time.
vb::OleDate jetDateLiteralValue(const QString& text, bool* usedCurrentYear = nullptr);

}  // namespace db
