#pragma once

#include <QtGlobal>

// One time grid for views that gather appointments from several calendar pages: a slot
// length that divides the slot length of every page counted, the earliest day start and
// the latest day end. Only named pages of the day plan (0) and one-week plan (9) count.
namespace refdata {

// Sets gSlotMinutes, gDayStart and gDayEnd from the pages that show resource ResIndex
// ("D" + id + ";" in their list) or show every resource (an empty list).
void SetDayRangeForResource(qint16 ResIndex);
// The same from all pages.
void SetDayRangeAllPages();

// Euclid's greatest common divisor; the remainder keeps the sign of a.
qint16 GreatestCommonDivisor(qint16 a, qint16 b);

}  // namespace refdata
