#pragma once

#include <QString>

// The commands another program, a shortcut or a user gives the program on its command
// line: open an appointment, show a day, or book an appointment at the first free time
// of a day. The start runs them once, after the start view is shown.
namespace calendar {

// Brings the calendar window up (maximised when it was minimised), then runs the command
// of the command line: TERMIN or SHOWAPPOINTMENT with an appointment id, SHOWDAY or DAY
// with a date, TERMINCMD, APPOINTMENT or CREATETERMIN with booking parameters. Any other
// command word does nothing.
void ExecuteCommandLine(const QString& commandLine);

// Books one appointment from booking parameters ("R=3;NACHNAME=...;VORNAME=...;START=...")
// on the program's database. An error ends it with an error box; a resource that is
// missing or not bookable, and a day without free time, book nothing and say so.
void CreateTerminByCommand(const QString& parameters);

}  // namespace calendar
