#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// The table of persons in data/hand_over_persons.txt, handed over in each encoding that
// programs of their origin write, through the program's own reading and storing of a
// hand-over record (os::ReadRecordText, persons::TakeHandOverRecord).
namespace handover_table {

struct Person {
    // de, at, ch, fr, es, pt, it, no, dk, se, tr, pl, cz, hu; tr-de for a Turkish person as a
    // German Windows program writes it
    QString origin;
    QString surname, firstName, birthDate, street, postcode, town, telephone;
    // Why the letters of a Western person may read two ways where nothing names the code page
    // (a name and an address of different languages, capitals, one letter only); empty for
    // none.
    QString twoWays;
};

// The persons of the table file.
QList<Person> readPersons(const QString& path);

// The encodings that programs of an origin write: "UTF-8", "UTF-8 with byte-order mark",
// "UTF-8 decomposed" (each letter with its accent as a letter and a combining mark) and the code
// pages by the names of the system's converters ("windows-1252", "IBM850").
QStringList encodingsOf(const QString& origin);

// Whether an encoding is one of the code pages of Central European or Turkish programs.
bool centralEuropeanOrTurkish(const QString& encoding);

// A code page by the name of the system's converters as HandOverCodePage= and ZEICHENSATZ=
// name it ("windows-1252" is "1252", "IBM850" "850").
QString codePageSetting(const QString& encoding);

// A code page that a practice might set wrong for a sending program's code page: the DOS one of
// the same letters for a Windows one, and the other way round.
QString wrongCodePageSetting(const QString& encoding);

// The record of a person (ID, NACHNAME, VORNAME, GEBURTSDATUM, STRASSE, PLZ, ORT, TELEFON, each
// line ended by CR LF) in an encoding, encoded by the system's converters; empty where the
// encoding lacks one of its letters. `id` is its ID.
QByteArray recordOf(const Person& person, const QString& encoding, int id);

// Put before the desk: the record's letters read as different persons in two code pages.
enum class Outcome { AsSent, OtherLetters, Asked, Refused };

// A reading the desk is offered: the code page as HandOverCodePage= names it, and the surname,
// first name, street, postcode, town and telephone it reads.
struct Choice {
    QString setting;
    QStringList fields;
};

struct Result {
    Outcome outcome = Outcome::Refused;
    QString detail;         // the refusal, or the fields stored where they differ
    QList<Choice> choices;  // Asked: the readings offered, in their order
};

// The fields of a person as the table compares them: surname, first name, street, postcode,
// town, telephone.
QStringList fieldsOf(const Person& person);

// Hands the record over as the program takes it, with the practice's code-page setting, and
// compares the surname, first name, street, postcode, town and telephone with the person's:
// those stored in database, or, without one, those read to be stored. `stored` gets them.
Result handOver(const QByteArray& record, const Person& person, db::Database* database,
                const QString& setting = {}, QStringList* stored = nullptr);

}  // namespace handover_table
