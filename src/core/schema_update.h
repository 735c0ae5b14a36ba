#pragma once

#include <QString>
#include <QtGlobal>

// Brings a database that an older version of the program made to the current schema, at
// every start: the key check first, then a fixed, ordered list of steps, each of which
// first tests whether its change is still needed, so that a second run changes nothing
// and says nothing. Every change made is announced in a box; every failure is reported by
// its step, and the update goes on with the next step. A step that could not reach the file
// (a network folder that drops) reports nothing: it ends the update and its failure is raised
// to the caller (UnreachableDatabase), which tells it once; the next run does what is left.
//
// A change of a column's type or size goes through a temporary column AltesFeld (rename,
// add the new column, copy, drop AltesFeld), and it and every step that moves data run in
// one transaction: when anything fails, the column, its values and its indexes stay as
// they were and the next start tries again. A text column never becomes shorter than its
// longest value.
namespace core {

// The whole update on the program's connection gDB. Nothing happens when the database
// can't be used. A failing key check closes the main windows and the database, clears
// gDBOpenOK and skips every step; a key check that could not reach the file does neither. A
// failed purge of the appointments marked for purging (CheckUpgradeCleanup) is raised.
void UpdateMDB();

// Mode of AddFieldIfMissing.
enum FieldChangeMode : qint16 {
    kAddField = 0,   // adds the column when it is missing
    kDropField = 1,  // drops the column (and the first index that starts with it) when present
};

// Adds a missing column (mode 0) with its type code, size (Text only) and default (the
// column default, and the value given to the existing rows), or drops a present one (mode
// 1). True when it added or dropped the column without an error; a change is announced
// with text 550 unless `announce` is false (the workstation's own option columns are added
// silently), a failure with a warning box. Silent and False when there was nothing to do or
// the table is missing.
bool AddFieldIfMissing(const QString& table, const QString& column, qint32 type, quint8 size,
                       const QString& defaultValue, qint16 mode, bool announce = true);

// Gives a Text column the size `size`, or the length of its longest value when that is
// larger, through AltesFeld; the values, the default and the indexes of the column are
// kept. Nothing happens when the column has that size already. A missing table or column
// shows the failure box.
void ResizeTextField(const QString& table, const QString& column, qint16 size);

// Turns Pages.TableTimeDiff from a Byte column into an Integer column.
void ConvertTableTimeDiff();

// Adds Termine.AlarmDate with its index AlarmDateIndex.
void AddAlarmDateField();

// Puts Patienten.Vorwahl in front of Patienten.Telefon ("089 - 123") and drops Vorwahl.
// Telefon is made long enough for the joined numbers first.
void MergeVorwahlIntoTelefon();

// Turns a Text column into a Memo column.
void ConvertTextToMemo(const QString& table, const QString& column);

// Lets a Text column take empty strings.
void SetAllowZeroLength(const QString& table, const QString& column);

// Replaces Patienten.straße by Patienten.Strasse (Text 36, or longer when a value needs
// it), keeping the values.
void RenameStrasseField();

// Purges the appointments marked for purging (Anwesend 254) once, on a database from
// before Patienten.adr_account_nr. A failed purge is raised (UpdateMDB stops with it, before
// it adds that column), so that the next start purges them.
void CheckUpgradeCleanup();

}  // namespace core
