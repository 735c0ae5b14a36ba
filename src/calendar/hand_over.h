#pragma once

#include <QString>

#include "calendar/desk_entries.h"

namespace os {
class LocalInstance;
}

namespace calendar {

// Makes the calendar window answer the hand-over records that other programs send to the
// running copy: "BUSY" while the window is not loaded or not ready for a command, else
// the person import's answer ("OK", or a refusal with its reason), given as soon as the
// import has taken or refused the record. A record refused before it is read (too large, in
// an encoding not read) is told at the desk as well (TellRefusedHandOver).
void InstallHandOver(os::LocalInstance& instance);

// The desk: a box of the calendar window that neither blocks the window nor takes its focus,
// opened beside the calendar (where the screen has no room beside it, inside it below its menu
// bar), which keeps every question and refusal of the run, the newest first, until the question
// is answered or the box closed. It never keeps the calendar window
// from closing, and goes with it; what it held stays (desk_entries.h) and opens with the calendar
// window set up anew.
//
// Puts a record before the desk: its readings side by side, each with its code page, for the
// user to pick the one that is right, or none. The pick stores the record in that reading
// (`take`); where the user also ticks the offer, unticked at first, to read the hand-overs in
// that code page from now on, the line HandOverCodePage= of the settings file that the program
// read is kept (core::KeepHandOverCodePage) after the administrator password where one is set
// (refused, nothing happens and the question stays); a file that can't be written is told with
// the line to add. A question with the key of one still open joins it.
void PutBeforeTheDesk(HandOverQuestion question);

// Tells the user of this workstation that a hand-over was refused, in words of the user's
// language (`text`), at the desk.
void TellRefusedHandOver(const QString& text);

// Opens the desk beside the calendar window where it holds anything: a calendar window set up
// anew shows the questions and refusals the desk held over the one before.
void ReopenHandOverDesk();

}  // namespace calendar
