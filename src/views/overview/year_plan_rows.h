#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "platform/vb/ole_date.h"
#include "views/timeslot/week_cell_text.h"

// The appointments of a year plan, read from the file in the order of their begin (those
// that begin together in the order of their numbers), with the persons they name.
namespace overview {

struct YearAppointment {
    timeslot::WeekAppointment a;
    QString name;  // the appointment's own name (Termine.Name), read only while persons are off
};

// The appointments from `first` to before `end` that meet `conditions` (Jet SQL on the
// columns of Termine, each part starting with " AND "). The appointments of up to a day are
// read from the index that holds every column the plan shows, the few longer ones through
// their own indexes; the fields of the persons they name are then in
// timeslot::gPersonCellCache. Reads in one look at the file. Raises the database's errors.
std::vector<YearAppointment> ReadYearAppointments(const QString& conditions, vb::OleDate first,
                                                  vb::OleDate end);

// The person part of the lines of a year plan (the person's cell text without details),
// worked out once per person for one fill; the fields come from timeslot::gPersonCellCache.
class YearPersonTexts {
  public:
    QString text(const YearAppointment& row);

  private:
    QHash<qint32, QString> texts_;
};

}  // namespace overview
