#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "core/person_birthdays.h"
#include "core/person_names.h"
#include "core/person_search.h"
#include "platform/vb/ole_date.h"

// What many windows need to know about a person of the table Patienten: the postal
// address block, the one-line name, the display name, and a few small person operations.
// The search conditions, the name procedures and the birthday check have headers of
// their own, included here.
namespace db {
class Database;
}

namespace core {

// The person table that the helpers read.
inline constexpr const char* kPersonTable = "Patienten";

// One person's data as GetAdresse hands it to its caller. A Null text of the table gives an
// empty text, a Null date or number 0. The person's Kennummer is not part of it.
struct PersonRec {
    qint32 PatId = 0;  // the external number given by another program; 0 when empty
    bool New = false;
    QString AddressBlock;  // the address block, lines joined by CR LF
    QString NameLine;      // the one-line name
    QString Nachname;
    QString Vorname;
    QString Firma;
    QString Strasse;
    QString PLZ;  // for a country of the country table with its code and " - " in front
    QString Ort;
    QString Land;  // normalised by the country table
    QString Telefon;
    QString Fax;
    QString Mobilfunk;
    QString eMail;
    vb::OleDate Geburtsdatum = 0;  // 0 when empty
    QString Info;
    // Filled only by the hand-over of a person from another program; GetAdresse leaves
    // the title empty and the sex code at 255 ("not handed over").
    QString Titel;
    int Geschlecht = 255;
};

// The person loaded last, as the appointment window, the person window, printing and the
// exports pass it between them.
extern PersonRec gPerson;

// Loads person `Kennummer` of `Table` (always kPersonTable) into `PersonRecord` and gives
// the name line for mode 3, else the address block in letter form. Kennummer -1 empties
// the record and gives text 309; a database that can't be used gives "" and a person that
// is not found (or a failing read) "Person not found in database", both leaving the
// record as it was. The accusative ending of the letter form ("Herrn") and the short form
// of a couple ("H&F. ") are German forms, used only while the interface speaks German.
QString GetAdresse(int Mode, PersonRec& PersonRecord, const QString& Table, qint32 Kennummer);

// The display name of a person for cells, lists and messages: the company, ", " and the
// name when there is a company; the short salutation while gAnrede_im_Tagesplan is set (a
// man or a woman only), the surname and ", " with the first name. Person 1, the dummy
// person, gives the installation's word for a person in double square brackets without
// reading the table. "" for a person that does not exist or a database that can't be used.
QString GetPatName(qint32 Kennummer);

// The installation's word for a person (gTermPerson of the reference data), installed by
// the program at start; without one, GetPatName shows the word "Person".
void setPersonTermSource(std::function<QString()> term);

// Starts the control program found beside the program (gControlProgram) for a person,
// with its external number or, when that is no number above 0, its account number as the
// argument. Nothing without a control program, for Kennummer 0 or less, or when the person
// has neither.
void StartControlProgram(qint32 Kennummer);
// The argument StartControlProgram passes for a person: its external number when that is a
// number above 0, else its account number; "" when it has neither or does not exist.
QString ControlProgramArgument(qint32 Kennummer);

// True while person `Kennummer` is stored: a booking checks it inside its own write
// transaction before it writes an appointment for the person.
bool PersonExists(db::Database& database, qint32 Kennummer);

// Deletes the persons that have neither surname nor first name nor company, leaving those
// that an appointment or a documentation entry still names. Does nothing when the database can't be
// used; a failing statement raises its error to the caller.
void DeleteEmptyPatienten();

// Empties gPerson and removes the installed person word and birthday list.
void resetPersonHelpers();

}  // namespace core
