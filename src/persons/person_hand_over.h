#pragma once

#include <QString>
#include <QtGlobal>

#include "calendar/calendar_services.h"
#include "persons/person_import.h"

// The hand-over of a person from another program as the calendar window receives it: the
// record is read, the person found or added, and a new appointment opened for it.
namespace persons {

// Kennummer of the person of the last hand-over of this run that stored or found one; 0
// when the last one was refused.
extern qint32 gImportedPatId;

// Reads a hand-over record, finds or adds its person and opens a new appointment with that
// person on the cells selected in the calendar window (on the calendar's current date when
// the window is not loaded, on a read-only workstation, or when the cells open none). The
// answer is accepted only when the person was really found or stored; a refused or failed
// person books no one, and a database that can't be opened or written shows its error. The
// answer goes to the sender (calendar::AnswerHandOver) as soon as it is known, before the
// appointment opens or the error is shown, and is returned as well. A refused record is told
// to the user of this workstation once as well (calendar::TellRefusedHandOver, in the words of
// RefusedHandOverText), after the sender's answer, which stays as it is. A record whose letters
// read as different persons in two code pages is answered as refused and put before the desk
// (calendar::PutBeforeTheDesk) with the person in each reading (surname, first name, street,
// town, and any other value they read differently), each with its code page in words
// (CodePageInWords); the reading the desk chooses is stored as a hand-over in that code page
// stores the record, and its appointment opens as a hand-over's opens.
calendar::ImportAnswer ImportPersonRecord(const QString& Text);

// A code page as a practice knows it: "Windows (Western Europe)", "DOS (Western Europe)",
// "Windows (Central Europe)", "DOS (Central Europe)", "Windows (Turkish)", "DOS (Turkish)", in
// the user's language; the others by their short names ("DOS 437", "ISO-8859-1", "UTF-8").
QString CodePageInWords(const NamedEncoding& encoding);

// The words that tell the user of the workstation that received a refused hand-over record why
// no appointment opened, in the user's language: the person's name as far as the record reads
// (a "?" for each letter that the code pages tried read differently), the reason, and where the
// code page that the practice set reads the values as no names, that the desk is asked without
// that line. `reason` is the refusal as the sender is told it; it is quoted where the words
// have no reason of their own for it.
QString RefusedHandOverText(const RefusalDetail& detail, const QString& reason);

}  // namespace persons
