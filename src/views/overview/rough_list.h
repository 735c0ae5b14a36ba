#pragma once

namespace calendar {
class FrmTerminliste;
}

// The rough list (view 7): one row per day of the page's period, one column per page
// resource, every appointment written into the cells of the days it covers.
namespace overview {

void InitGrobListeTable(calendar::FrmTerminliste& w);
void Fill_GrobListeTable(calendar::FrmTerminliste& w);

}  // namespace overview
