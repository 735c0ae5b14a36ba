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
    QString origin;  // de, at, ch, fr, es, pt, it, no, dk, se, tr, pl
    QString surname, firstName, birthDate, street, postcode, town, telephone;
};

// The persons of the table file.
QList<Person> readPersons(const QString& path);

// The encodings that programs of an origin write: "UTF-8", "UTF-8 with byte-order mark" and
// the code pages by the names of the system's converters ("windows-1252", "IBM850").
QStringList encodingsOf(const QString& origin);

// The record of a person (ID, NACHNAME, VORNAME, GEBURTSDATUM, STRASSE, PLZ, ORT, TELEFON, each
// line ended by CR LF) in an encoding, encoded by the system's converters; empty where the
// encoding lacks one of its letters. `id` is its ID.
QByteArray recordOf(const Person& person, const QString& encoding, int id);

enum class Outcome { AsSent, OtherLetters, Refused };

struct Result {
    Outcome outcome = Outcome::Refused;
    QString detail;  // the refusal, or the fields stored where they differ
};

// Hands the record over as the program takes it and compares the surname, first name, street,
// postcode, town and telephone with the person's: those stored in database, or, without one,
// those read to be stored.
Result handOver(const QByteArray& record, const Person& person, db::Database* database);

}  // namespace handover_table
