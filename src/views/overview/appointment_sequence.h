#pragma once

#include <QtGlobal>

namespace calendar {
class FrmTerminliste;
}

// The appointment sequences (view 17): the appointments of a page one per row in time
// order, over the page's days (kind 1), the shown day (kind 2) or the chosen time span
// (kind 3), with a last row that creates a new appointment.
namespace overview {

// The most appointment rows of a sequence.
inline constexpr int kSequenceRows = 500;

void InitTerminsequenzTable(calendar::FrmTerminliste& w, qint16 Kind);
void Fill_TerminsequenzTable(calendar::FrmTerminliste& w);

}  // namespace overview
