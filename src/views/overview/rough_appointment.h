#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"
#include "views/timeslot/week_cell_text.h"

namespace calendar {
class FrmTerminliste;
}
namespace db {
class Recordset;
}
namespace refdata {
struct PageRec;
}

// The rough list (days down, page resources across) and the rough overview (resources
// down, days across) share the page's conditions, the appointment's text and colour and
// the print lines built here.
namespace overview {

// The conditions of a page after " WHERE": the period from `first` to `end`, the minimum
// duration and, unless `typeFilter` is false, the type filter.
QString RoughPeriodConditions(const refdata::PageRec& page, vb::OleDate first, vb::OleDate end,
                              bool typeFilter);

// One row of the rough views' query with its texts.
struct RoughAppointment {
    timeslot::WeekAppointment a;
    QString text;            // type, person and (where shown) note, then resources and services
    QString printText;       // the text before the resources and services
    qint16 last = -1;        // the last entry of the resource list's parse
    qint32 color = 0;        // the appointment's colour
    qint16 resColorId = -1;  // the last valid resource colour id of its list
};

// Reads the current row: the type's name, "*" without a person (unless the type takes
// none) or the person's name, the note when `withNote`, then the resources without a
// column and the services; the colour (own, type, service, else the preference colour).
RoughAppointment ReadRoughAppointment(const db::Recordset& row, bool withNote);

// The cell colour carried from cell to cell of one appointment: while the appointment has
// the preference colour, each resource with a valid colour sets it.
struct RoughCellColor {
    explicit RoughCellColor(const RoughAppointment& r);
    // The colour of a cell of resource `resourceId`.
    qint32 next(qint16 resourceId);

  private:
    bool plain_ = false;
    qint16 resColorId_ = -1;
    qint32 color_ = 0;
};

// Writes the print lines of an appointment: the day heading before the first one of each
// start day, then its times, its text and its resources and services.
struct RoughPrintLines {
    int line = 0;
    qint64 day = -1;
    void add(calendar::FrmTerminliste& w, const RoughAppointment& r);
};

}  // namespace overview
