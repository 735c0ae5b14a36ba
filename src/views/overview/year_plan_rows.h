#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "platform/vb/ole_date.h"
#include "views/overview/plan_texts.h"

// The appointments of a year plan, read from the file in the order of their begin (those
// that begin together in the order of their numbers), with the persons they name.
namespace overview {

// The values of one appointment that its line and its cells use; Null reads as 0 or "".
struct YearAppointment {
    vb::OleDate begin = 0;
    // The whole days of the begin and of the end (DayOf), and the begin's seconds into its
    // day (vb::splitOleDate).
    qint64 beginDay = 0;
    qint64 endDay = 0;
    qint32 beginSeconds = 0;
    qint32 kennummer = 0;
    qint32 personId = 0;  // Patient_Id
    qint32 presence = 0;  // Anwesend
    qint32 colorId = 0;   // Farb_Id
    qint16 type = 0;      // Status_Id, 0 when it lies outside the appointment types
    bool basic = false;   // a pattern appointment
    // Numbers of texts in YearAppointments::texts: the resource list, the note (read only
    // while notes are shown) and the appointment's own name (only while persons are off).
    qint32 resources = 0;
    qint32 info = 0;
    qint32 name = 0;
    // The number of the row's person among YearAppointments::persons; -1 for none (a number
    // below 1, or persons off).
    qint32 person = -1;
};

struct YearAppointments {
    std::vector<YearAppointment> rows;
    PlanTexts texts;
    std::vector<qint32> persons;  // the ids of the persons the rows name, each once
};

// The appointments from `first` to before `end` that meet `conditions` (Jet SQL on the
// columns of Termine, each part starting with " AND "). The appointments of up to a day are
// read from the index that holds every column the plan shows, the few longer ones through
// their own indexes; the name fields of the persons they name are then in
// timeslot::gPersonCellCache. Reads in one look at the file, the second half of the
// appointments and of the persons on a second connection at the same time where one can
// be had (db::ParallelRead). Raises the database's errors.
YearAppointments ReadYearAppointments(const QString& conditions, vb::OleDate first,
                                      vb::OleDate end);

}  // namespace overview
