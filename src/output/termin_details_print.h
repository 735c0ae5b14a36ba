#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/vb/ole_date.h"

namespace print {
class PrintSurface;
}

// The detail printout of one appointment: the person, the date and time, the services and
// rooms and the note, on one page.
namespace output {

// The values of an appointment that its printout shows.
struct TerminDetails {
    QString person;  // the person's cell text (empty: no person)
    vb::OleDate begin = 0;
    QString servicesAndRooms;  // each service name, then each room name, each with a blank
    QString note;              // trimmed
};

// The values of appointment Kennummer with its person, read from the database; none when
// there is no such appointment or the database can't be used.
std::optional<TerminDetails> LoadTerminDetails(qint32 Kennummer);

// Prints the appointment on the surface: the company header when switched on, the person
// word, the person in bold, "Appointment", the date ("dddd, dd.mm.yyyy") and the start
// time in bold, the services and rooms, and the note in lines broken at the first blank
// after 80 characters. Ends the job on the printer and reports a failed end.
void PrintTerminDetails(print::PrintSurface& s, const TerminDetails& values);

// Reads appointment Kennummer and prints it; nothing (no job, no message) when there is
// none.
void PrintTerminDetails(print::PrintSurface& s, qint32 Kennummer);

}  // namespace output
