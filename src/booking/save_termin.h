#pragma once

#include <QString>
#include <QtGlobal>

#include "booking/booking_result.h"
#include "booking/collision_recheck.h"
#include "booking/termin_statement.h"
#include "platform/vb/ole_date.h"

namespace db {
class Database;
class DbError;
}  // namespace db

// The save of one appointment of the appointment window: the concurrency test, the
// collision re-check, the deletion of colliding appointments the user agreed to, the
// insert or update, the change log and the documentation entries, all in one write
// transaction, which either commits all of it or leaves the table as it was.
namespace booking {

// The refusal when another workstation changed the appointment since it was loaded, in the
// user's language.
QString ModifiedElsewhereText();

// The refusal when another workstation deleted the appointment since it was loaded.
QString DeletedElsewhereText();

// Whether the appointment's row is there.
bool TerminExists(db::Database& database, qint32 id);

struct SaveRequest {
    TerminStatementParts parts;       // from BuildTerminSQL
    qint32 terminId = -1;             // below 0 for a new appointment
    vb::OleDate loadedEditStamp = 0;  // Datum_Bearbeitung as loaded, 0 for Null
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
    bool typeSelected = false;  // the type list has a selection
    // The appointment is a free placeholder taken over from the calendar: it is saved only
    // while it still has no person (besides being unchanged since it was picked).
    bool takenOverPlaceholder = false;
    CollisionConsent consent;
    bool patSimultaneousProhibit = false;  // the person may not be booked twice at once
    QString operatorName;                  // the operator list's text, for the change log
    vb::OleDate now = 0;
};

// Datum_Bearbeitung of appointment id; 0 for an id not above 0, a missing row or Null.
vb::OleDate GetTerminEditDate(db::Database& database, qint32 id);

// True when the stored stamp differs from the loaded one (changed or deleted elsewhere).
bool IsTerminModifiedElsewhere(db::Database& database, qint32 terminId,
                               vb::OleDate loadedEditStamp);

// Saves the appointment. Done: terminId holds the row's id (the new one taken from its
// insert), stamp the edit stamp written. Refused: changed or deleted elsewhere (or, for a
// placeholder taken over, given a person meanwhile), a free-text name too long, a type
// without a resource (text 1104), a resource list too long for its column, a person deleted since;
// Collision: a blocking appointment booked since the window's check; Failed: the database failed.
// In every case but Done nothing was written.
BookingResult SaveTermin(db::Database& database, const SaveRequest& request);

// The refusal of a resource list that does not fit its column, or "" when it fits.
QString ResourcesTooLongText(const TerminStatementParts& parts);

// The size of Termine.Name, the free-text name written while person management is off.
inline constexpr int kNameColumnSize = 64;
// The refusal of a free-text name that does not fit its column (text 3202), or "" when it
// fits or none is written.
QString NameTooLongText(const TerminStatementParts& parts);

// True when appointment `id` is stored with a person (Patient_Id above 0).
bool HasPerson(db::Database& database, qint32 id);

// The refusal of a write for a person that is no longer stored (deleted at another
// workstation since the window loaded it), or "" when the person exists or none is named.
// Called inside the write transaction, so that a delete cannot slip in before the write.
QString PersonGoneText(db::Database& database, qint32 personId);

// The text of a failed write: the error, an empty line and text 529.
QString WriteFailureText(const QString& error);
// The same for a database failure where the engine found the file damaged (3343); another
// workstation holding the database past the busy timeout gives text 3200, a full disk text
// 3201, and any other failure its own text alone (a file out of reach, a save that may or may
// not be in the file, a missing right), where repairing the database would not help.
QString WriteFailureText(const db::DbError& error);

}  // namespace booking
