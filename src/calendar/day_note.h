#pragma once

#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The note of a calendar day: one row of Termine with the day-note status, from the day's
// 00:00 to 23:45:36. It is found by a range on the indexed Datum_Beginn, and saved in one
// write transaction that updates the day's note or inserts it, so a day never gets two.
namespace calendar {

struct DayNote {
    qint32 terminId = -1;  // -1 when the day has no note
    QString text;
};

// The note of Day (its date part); terminId -1 and an empty text when it has none.
DayNote LoadDayNote(db::Database& database, vb::OleDate day);

// The text as stored: "'" becomes "´", double quotes are dropped, blanks and leading and
// trailing line breaks are trimmed.
QString CleanDayNoteText(const QString& text);

struct DayNoteSave {
    qint32 terminId = -1;  // the note's row when saved
    // Why nothing was stored: the database's error when the write failed (rolled back), or
    // the text that says so where the day's row, found through an index, could not be changed.
    QString error;
    bool saved() const { return error.isEmpty(); }
};

// Stores Text as the note of Day: updates the day's note row (found again inside the
// transaction, so a note deleted or added elsewhere is handled) or inserts one. The row
// gets a unique edit stamp from `now` (core::UniqueEditStamp).
DayNoteSave SaveDayNote(db::Database& database, vb::OleDate day, const QString& text,
                        vb::OleDate now);

// The notes typed that could not be saved, each kept with its own day (its date part) for the
// run: through looks at other days, refreshes and the calendar window set up anew (a repair
// closes it), until a save of that day's note succeeds or the user discards them.
void KeepUnsavedDayNote(vb::OleDate day, const QString& text);
std::optional<QString> UnsavedDayNote(vb::OleDate day);
void ForgetUnsavedDayNote(vb::OleDate day);
// Whether a typed note is kept unsaved: the program does not end without a word while one is,
// and a request of another workstation to end waits.
bool UnsavedDayNotesExist();
// The notes kept unsaved, by day.
std::map<vb::OleDate, QString> UnsavedDayNotes();
void DiscardUnsavedDayNotes();

}  // namespace calendar
