#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

// What a booking procedure tells the window that called it. The procedures ask nothing
// and show nothing; the window shows the reason and decides what follows.
namespace booking {

enum class Outcome {
    Done,       // written and committed
    Refused,    // a rule or a change made elsewhere refused it; nothing was written
    Collision,  // the re-check inside the write found a blocking appointment; nothing written
    Failed,     // the database failed (a lock held too long, a full disk ...); rolled back
};

struct BookingResult {
    Outcome outcome = Outcome::Done;
    QString reason;             // the text to show for anything but Done
    qint32 terminId = -1;       // the appointment written by a single save
    int rowsWritten = 0;        // rows inserted or updated
    int rowsDeleted = 0;        // colliding rows deleted on request
    vb::OleDate stamp = 0;      // Datum_Bearbeitung of every row written
    vb::OleDate blockedAt = 0;  // start of the step whose collision stopped a run
    // Where a single save (SaveTermin) failed on a database error, its number; 0 otherwise.
    // With 3042 the network's drop hid how the commit ended: the save may be in the file.
    int error = 0;

    bool done() const { return outcome == Outcome::Done; }
    static BookingResult refused(const QString& why) { return {Outcome::Refused, why}; }
    static BookingResult collision(const QString& why) { return {Outcome::Collision, why}; }
    static BookingResult failed(const QString& why) { return {Outcome::Failed, why}; }
};

}  // namespace booking
