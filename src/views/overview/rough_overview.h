#pragma once

namespace calendar {
class FrmTerminliste;
}

// The rough overview (view 10): one row per page resource, one column per day of the
// page's period and one more; all appointments of a resource on a day stacked in a cell.
namespace overview {

void InitCoarseTable(calendar::FrmTerminliste& w);
void Fill_CoarseTable(calendar::FrmTerminliste& w);

}  // namespace overview
