/*
 * Derives one time grid from the calendar pages in gPages. setDayRange walks them once with a
 * filter, narrowing the slot length by greatest common divisor and widening the day start and end.
 * It then writes gSlotMinutes, gDayStart and gDayEnd.
 */
#include "refdata/day_range.h"

#include <QString>

#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"

namespace refdata {

namespace {

constexpr qint16 kDayPlanPage = 0;
constexpr qint16 kWeekPlanPage = 9;

// Walks the pages; a page counts when `counts` accepts it.
template <typename Filter>
void setDayRange(Filter counts) {
    // 60 is the starting divisor. Pages of 15 and 20 minutes give gcd(60, 15) = 15, then gcd(15,
    // 20) = 5.
    qint16 slot = 60;
    vb::OleDate earliest = 1.0;  // 24:00, later than any page starts
    vb::OleDate latest = 0.0;
    for (const PageRec& page : std::as_const(gPages)) {
        if (page.Name.isEmpty())
            continue;
        if (page.PageType != kDayPlanPage && page.PageType != kWeekPlanPage)
            continue;
        if (!counts(page))
            continue;
        if (page.ZeitBeginn < earliest)
            earliest = page.ZeitBeginn;
        if (page.ZeitEnde > latest)
            latest = page.ZeitEnde;
        if (page.TableTimeDiff > 0)
            slot = GreatestCommonDivisor(slot, page.TableTimeDiff);
    }
    // If the slot is left at 60, it becomes 15; this also happens when every page counted uses 60
    // minutes.
    if (slot == 60)
        slot = 15;
    // An untouched start or end means no page set it, so the defaults 7:00 and 19:00 apply,
    // written as fractions of a day.
    if (earliest == 1.0)
        earliest = 7.0 / 24.0;
    if (latest == 0.0)
        latest = 19.0 / 24.0;
    gSlotMinutes = slot;
    gDayStart = earliest;
    gDayEnd = latest;
}

}  // namespace

void SetDayRangeForResource(qint16 ResIndex) {
    const QString item = QStringLiteral("D%1;").arg(ResIndex);
    setDayRange([&item](const PageRec& page) {
        // The "D" and ";" around the id keep "D5;" from matching inside "D15;".
        return page.Resources.isEmpty() || page.Resources.contains(item, Qt::CaseSensitive);
    });
}

void SetDayRangeAllPages() {
    setDayRange([](const PageRec&) { return true; });
}

qint16 GreatestCommonDivisor(qint16 a, qint16 b) {
    while (b != 0) {
        // gcd(60, 20): 60 % 20 is 0, so b becomes 0 and 20 is returned.
        const qint16 remainder = static_cast<qint16>(a % b);
        a = b;
        b = remainder;
    }
    return a;
}

}  // namespace refdata
