#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "core/person_helpers.h"
#include "persons/record_encoding.h"

namespace db {
class Database;
}

// The hand-over of a person from another program on this workstation: a record of
// KEY=value lines is read into a person, found in or added to Patienten, and handed back
// as the person of a new appointment.
namespace persons {

// What a refused record is refused for.
enum class RefusalKind {
    None,
    Record,     // it is no record of KEY=value lines that can be read whole, or names nobody
    Encoding,   // its values can't be read in one encoding (DecodeRecordValues)
    BirthDate,  // its birth date names no day that can be one
    Id,         // its ID is no program number
    ReadOnly,   // a read-only workstation would have had to add its person
};

// Why a record was refused, as the user of the workstation that received it is told.
struct RefusalDetail {
    RefusalKind kind = RefusalKind::None;
    QString value;           // BirthDate, Id: the value as sent
    DecodedValues encoding;  // Encoding: why, the code pages, the readings
    // Encoding, TwoWays: the person each reading of encoding.readings gives, one for each person
    // that would be stored differently (of readings that store alike, the first), and
    // encoding.readings and encoding.pages cut to those.
    QList<core::PersonRec> readings;
    // The person's name as far as the record reads: "surname, first name", a "?" for each
    // letter that reads two ways ("SCHR?ER"); empty where the record names nobody readable.
    QString name;
};

// A person read from a hand-over record. Fields that were not handed over stay empty,
// the birth date 0 and the sex code 255.
struct HandOverPerson {
    core::PersonRec rec;
    bool hasNachname = false;  // the record carried a NACHNAME line
    QString refusal;           // why the record can't be read; empty when it can
    RefusalDetail detail;      // and what for
};

// Reads a hand-over record as the local socket passes it (os::ReadRecordText): lines of
// KEY=value, each ended by CR LF, LF or CR (a last line without its end counts as well);
// keys without regard to case, the last of a repeated key wins, unknown keys and blank lines
// are passed over whatever they hold, at most 101 lines are read (blank lines counted).
// Refused whole: a record holding a NUL; a line without "=" among the lines read; a value
// of a key read that holds ";" followed by a key of the record in capitals and "=" (several
// KEY=value in one line, as the command line writes them); a value that holds a control
// character but the tab. A record that begins with a byte-order mark (U+FEFF) is Unicode
// text; one without it holds one character for each byte, the byte-order mark of UTF-8 in
// front as its three bytes where the sender wrote it. The values read are decoded in the
// encoding that the record's line ZEICHENSATZ= names, else in UTF-8 where they are UTF-8, else
// in the code page that codePageSetting (the practice's setting) names, else in the one that
// they tell (DecodeRecordValues); the record is refused where that fails. A record whose values
// read as names in two code pages, differently, is refused for its encoding (TwoWays, with the
// persons of its readings for the desk) only where another value refuses it in none of them,
// and where its readings give two persons that would be stored differently: one whose readings
// store alike is read in the first.
// Every text is stored composed (NFC). No value is dropped without a word: refused as well,
// naming the line, an ID that is not a whole number written as one ("4711/1", "815A", "12.345")
// or has a minus sign or is beyond the 32-bit range (an empty one and 0 hand none over), and a
// birth date with digits that reads as no real day or as different days, or whose day lies
// after today or before 31.12.1899. A birth date is read as yyyy-mm-dd, yyyymmdd, yyyy.mm.dd,
// and with dots as day.month.year (a dot at the end allowed), on every workstation; with slashes
// in the workstation's regional order; in another form (ddmmyyyy, dd-mm-yyyy) in that order and
// as day, month, year, which must agree where both name a day from 1900 to today; a time of day
// after it is passed over. A two-digit year that would lie ahead is of the century before. An
// empty one, one without digits and one of zeros ("00.00.0000") hand none over.
HandOverPerson ParseHandOverRecord(const QString& record, const QString& codePageSetting = {});

// What the hand-over did with a person.
enum class ImportOutcome {
    Found,    // a stored person matched (and was brought up to date unless read-only)
    Added,    // a new person was added
    Refused,  // nothing was written: a read-only workstation would have had to add one
    Failed,   // the database refused; nothing was written
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    qint32 Kennummer = 0;  // the person found or added, 0 otherwise
    QString reason;        // why it was refused or failed
};

// Finds the handed-over person in Patienten or adds it, and writes the handed-over fields,
// in one write transaction, so that two workstations receiving the same new person add
// one row. Values are bound, never spliced, and cut to their columns. With a program
// number, a person carrying another program number is never taken by name. A name match
// is skipped when its stored birth date differs from the handed-over one, and a match by
// surname and birth date when its stored first name differs: a new person is added
// instead; a person found by its program number keeps a birth date it has. Names are found
// in either Unicode form (core::NameForms). A person whose first name is the record's as it
// is stored (with the record's title in front, or bare where it has none) is taken before a
// namesake whose first name differs by a title ("Dr. Hans" for "Hans"), who is taken only
// where nobody else fits. The title goes in front of the first name where both fit the column;
// a first name stored without it never replaces the same one stored with a title. Without a
// program number the stored numbers stay as they are. A read-only workstation only looks the
// person up. A person with neither surname nor first name is refused.
ImportResult SavePersonRecord(db::Database& database, const core::PersonRec& rec, bool readOnly);

// A hand-over record taken: why it was refused, or its person and what storing it did.
struct HandOverTaking {
    QString refusal;       // why the record was refused; empty when it was read
    RefusalDetail detail;  // what it was refused for
    core::PersonRec rec;   // the person read from it
    // What storing the person did; none where the record was refused or no database could be
    // opened.
    std::optional<ImportResult> stored;
};

// Takes a hand-over record as the program receives it: a record that is empty, can't be read
// whole (ParseHandOverRecord, with the practice's codePageSetting) or carries no NACHNAME line
// is refused with the reason and opens no database; else `database` gives the database to
// store into (nullptr where it can't be opened, and nothing is stored), and the person is
// found or added there (SavePersonRecord).
HandOverTaking TakeHandOverRecord(const QString& record,
                                  const std::function<db::Database*()>& database, bool readOnly,
                                  const QString& codePageSetting = {});

}  // namespace persons
