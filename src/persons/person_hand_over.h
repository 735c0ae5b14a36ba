#pragma once

#include <QString>
#include <QtGlobal>

#include "calendar/calendar_services.h"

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
// appointment opens or the error is shown, and is returned as well.
calendar::ImportAnswer ImportPersonRecord(const QString& Text);

}  // namespace persons
