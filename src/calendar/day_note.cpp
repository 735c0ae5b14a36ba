/*
 * Reads and writes a day's note as a Termine row with status refdata::gDayNoteStatusId, and keeps
 * the texts that could not be saved for the rest of the run. Loading and saving both find the note
 * through readDayNote, which takes the lowest Kennummer whose Datum_Beginn lies in [day, day+1).
 * SaveDayNote decides between update and insert inside one transaction, and it returns failures in
 * DayNoteSave.error instead of throwing them. The unsaved texts live in a function-local static
 * map keyed by the day's floor.
 */
#include "calendar/day_note.h"

#include <cmath>

#include "core/edit_stamp.h"
#include "core/text_utils.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// Datum_Ende of a day's note: the day + 0.99 (23:45:36).
constexpr double kDayNoteLength = 0.99;

QString dayNoteQuery() {
    // The two parameters are the day's midnight and the next midnight. Ordering by Kennummer makes
    // the first row the lowest-numbered note when several match.
    return QStringLiteral(
               "SELECT Kennummer, Info FROM Termine WHERE Datum_Beginn >= ? AND Datum_Beginn "
               "< ? AND Status_Id = ") +
           QString::number(refdata::gDayNoteStatusId) + QStringLiteral(" ORDER BY Kennummer;");
}

// Only the first row is read. With no row, terminId stays -1 and the text stays empty; a Null Info
// also gives an empty text.
DayNote readDayNote(db::Database& database, double day) {
    db::Recordset rs =
        database.openRecordset(dayNoteQuery(), db::RecordsetType::Snapshot,
                               {vb::Variant::fromDate(day), vb::Variant::fromDate(day + 1)});
    DayNote note;
    if (!rs.eof()) {
        note.terminId = static_cast<qint32>(rs.value(QStringLiteral("Kennummer")).toDouble());
        const vb::Variant info = rs.value(QStringLiteral("Info"));
        note.text = info.isNull() ? QString() : info.toString();
    }
    return note;
}

std::map<vb::OleDate, QString>& unsavedNotes() {
    // A function-local static, so the map is created on first use and lives for the whole run. Its
    // keys are whole day numbers.
    static std::map<vb::OleDate, QString> notes;
    return notes;
}

}  // namespace

DayNote LoadDayNote(db::Database& database, vb::OleDate day) {
    return readDayNote(database, std::floor(day));
}

QString CleanDayNoteText(const QString& text) {
    QString cleaned = text;
    // The apostrophe becomes U+00B4 before RemoveQuotes and TrimCrLf run over the text.
    cleaned.replace(QLatin1Char('\''), QChar(0x00B4));
    return core::TrimCrLf(core::RemoveQuotes(cleaned));
}

DayNoteSave SaveDayNote(db::Database& database, vb::OleDate day, const QString& text,
                        vb::OleDate now) {
    // Every read and write uses the day's midnight, so a time of day in `day` cannot lead to a
    // second note for that day.
    const double begin = std::floor(day);
    try {
        // When a DbError leaves the block, the transaction goes out of scope without commit, and
        // the catch below turns the error into the result.
        db::Transaction transaction(database);
        DayNoteSave result;
        // A stamp of its own: deleting another write's run by its stamp never takes a note.
        const vb::OleDate stamp = core::UniqueEditStamp(database, now);
        // The existing note is looked up inside the transaction, so the choice between update and
        // insert sees the rows as this transaction does.
        const DayNote existing = readDayNote(database, begin);
        if (existing.terminId > 0) {
            const int changed = database.execute(
                QStringLiteral("UPDATE Termine SET Info = ?, Datum_Bearbeitung = ? "
                               "WHERE Kennummer = ?;"),
                {vb::Variant(text), vb::Variant::fromDate(stamp),
                 vb::Variant::fromLong(existing.terminId)});
            // The note was found through an index whose row the table does not give (a damaged
            // part of the file): nothing was stored, and that is what the caller is told.
            if (changed != 1) {
                // Returns without commit, so the transaction ends uncommitted and the caller gets
                // text 4417.
                DayNoteSave failed;
                failed.error = core::LoadText(4417);
                return failed;
            }
            result.terminId = existing.terminId;
        } else {
            database.execute(
                QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Status_Id, Info, "
                               "Datum_Bearbeitung) VALUES (?, ?, ?, ?, ?);"),
                {vb::Variant::fromDate(begin), vb::Variant::fromDate(begin + kDayNoteLength),
                 vb::Variant(static_cast<int>(refdata::gDayNoteStatusId)), vb::Variant(text),
                 vb::Variant::fromDate(stamp)});
            // The new row's id is the connection's last inserted rowid, read before commit and
            // inside the same transaction.
            result.terminId = static_cast<qint32>(db::connectionOf(database).lastInsertRowid());
        }
        transaction.commit();
        return result;
    } catch (const db::DbError& error) {
        DayNoteSave failed;
        failed.error = error.text();
        return failed;
    }
}

void KeepUnsavedDayNote(vb::OleDate day, const QString& text) {
    // Keeping a second note for the same day replaces the first.
    unsavedNotes()[std::floor(day)] = text;
}

std::optional<QString> UnsavedDayNote(vb::OleDate day) {
    const auto kept = unsavedNotes().find(std::floor(day));
    if (kept == unsavedNotes().end())
        return std::nullopt;
    return kept->second;
}

void ForgetUnsavedDayNote(vb::OleDate day) {
    unsavedNotes().erase(std::floor(day));
}

bool UnsavedDayNotesExist() {
    return !unsavedNotes().empty();
}

std::map<vb::OleDate, QString> UnsavedDayNotes() {
    // Returns a copy of the map, so the caller can iterate over it while notes are forgotten.
    return unsavedNotes();
}

void DiscardUnsavedDayNotes() {
    unsavedNotes().clear();
}

}  // namespace calendar
