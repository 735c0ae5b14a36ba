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
// RefusedHandOverText), after the sender's answer, which stays as it is.
calendar::ImportAnswer ImportPersonRecord(const QString& Text);

// The words that tell the user of the workstation that received a refused hand-over record why
// no appointment opened, in the user's language: the person's name as far as the record reads,
// the reason, and, where the code page could not be read, the line of vesk.ini that ends it
// (HandOverCodePage= and the code page that the values point to). `reason` is the refusal as
// the sender is told it; it is quoted where the words have no reason of their own for it.
QString RefusedHandOverText(const RefusalDetail& detail, const QString& reason);

}  // namespace persons
