#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace calendar {
class FrmTerminliste;
}

// The free-slot table (view 5): the gaps between the bookings of the resources marked in
// the appointment window, day by day over 90 days; one column per resource, one row per
// day and gap rank.
namespace overview {

// The days searched from the start date, and the row count after which no further day is
// added.
inline constexpr int kGapSearchDays = 90;
inline constexpr int kGapTableRowStop = 150;

// One free gap of a day.
struct Gap {
    vb::OleDate from = 0;
    vb::OleDate to = 0;
};

// The gaps of one resource on `day` between dayStart and dayEnd (times of day; the day
// ends at dayEnd), given its bookings (begin, end) in start order: every stretch of more
// than 2 minutes that no booking covers, clipped to the working day.
QList<Gap> DayGaps(vb::OleDate day, vb::OleDate dayStart, vb::OleDate dayEnd,
                   const QList<Gap>& bookings);

void InitGapTable(calendar::FrmTerminliste& w);
void Fill_GapTable(calendar::FrmTerminliste& w, const QString& StartDate);

}  // namespace overview
