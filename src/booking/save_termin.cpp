/*
 * Checks and writes one appointment from the appointment window, and supplies the refusal and
 * failure texts of that write. SaveTermin first refuses, without reading the database, a selected
 * type with no practitioner or room ticked and a resource list or free-text name too long for its
 * column. Inside one transaction it then rechecks that the row still exists and is unchanged, that
 * a taken-over placeholder still has no person, that the person still exists, and that no blocking
 * collision or double booking of the person arose. Only then does it stamp, delete agreed
 * collisions, insert or update, and log. Every early return and every db::DbError leaves before
 * the commit.
 */
#include "booking/save_termin.h"

#include "booking/change_log.h"
#include "booking/collision_check.h"
#include "booking/documentation_entries.h"
#include "booking/edit_stamp.h"
#include "core/person_helpers.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "refdata/reference_model.h"

namespace booking {

namespace {

const QString kLineFeed = QStringLiteral("\n");

// The appointment whose collision stopped a write, for the refusal.
QString collisionText(const CollidingRow& row) {
    // Text 1160 with its %s filled by the colliding row's id.
    return core::LoadText(1160, {QStringLiteral("%s"), QString::number(row.id)});
}

}  // namespace

QString PersonGoneText(db::Database& database, qint32 personId) {
    // Person 1 is the dummy person, never a row of its own; 0 and below name no one.
    if (personId <= 1 || core::PersonExists(database, personId))
        return QString();
    return core::LoadText(1167);
}

QString ModifiedElsewhereText() {
    return core::LoadText(4342);
}

QString DeletedElsewhereText() {
    return core::LoadText(4387);
}

bool TerminExists(db::Database& database, qint32 id) {
    // Any row with that id makes the forward-only recordset non-empty.
    return !database
                .openRecordset(QStringLiteral("SELECT Kennummer FROM Termine WHERE Kennummer = ?"),
                               db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(id)})
                .eof();
}

QString WriteFailureText(const QString& error) {
    return error + kLineFeed + kLineFeed + core::LoadText(529);
}

QString WriteFailureText(const db::DbError& error) {
    // Tested in this order: a locked or full database gets its own text before the repair test is
    // reached.
    if (error.isLocked())
        return core::LoadText(3200);
    if (error.isDiskFull())
        return core::LoadText(3201);
    // A repair is the advice only where the engine found the file damaged or a part of it
    // can't be read; it would not bring a lost network back nor give a right that is missing,
    // and a failure's own text says what to do.
    if (error.number() != db::kErrUnrecognizedFormat && !error.isUnreadablePart())
        return error.text();
    return WriteFailureText(error.text());
}

QString ResourcesTooLongText(const TerminStatementParts& parts) {
    // Compares the length in characters of the entries string with the column size; for example,
    // "D3;D7;U2;" counts 9. Text 1165 gets the length as %s1 and the size as %s2.
    if (parts.TerminResources.size() <= kResourcesColumnSize)
        return QString();
    return core::LoadText(1165,
                          {QStringLiteral("%s1"), QString::number(parts.TerminResources.size()),
                           QStringLiteral("%s2"), QString::number(kResourcesColumnSize)});
}

QString NameTooLongText(const TerminStatementParts& parts) {
    // BuildTerminSQL adds a Name column only in free-text mode, so without it there is nothing to
    // measure. values lines up with columns by position.
    const qsizetype column = parts.columns.indexOf(QStringLiteral("Name"));
    if (column < 0)
        return QString();
    const qsizetype length = parts.values.at(column).toString().size();
    if (length <= kNameColumnSize)
        return QString();
    return core::LoadText(3202, {QStringLiteral("%s1"), QString::number(length),
                                 QStringLiteral("%s2"), QString::number(kNameColumnSize)});
}

vb::OleDate GetTerminEditDate(db::Database& database, qint32 id) {
    if (id <= 0)
        return 0;
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Datum_Bearbeitung FROM Termine WHERE Kennummer = ?"),
        db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(id)});
    // A missing row and a Null stamp both give 0, the value a Null stamp is loaded as, so the
    // comparison treats them alike.
    if (rs.eof() || rs.value(QStringLiteral("Datum_Bearbeitung")).isNull())
        return 0;
    return rs.value(QStringLiteral("Datum_Bearbeitung")).toDouble();
}

bool HasPerson(db::Database& database, qint32 id) {
    db::Recordset rs =
        database.openRecordset(QStringLiteral("SELECT Patient_Id FROM Termine WHERE Kennummer = ?"),
                               db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(id)});
    // Null, and 0 or below, count as no person. The free-text mode's Patient_Id 1 counts as a
    // person, since it is above 0.
    return !rs.eof() && !rs.value(QStringLiteral("Patient_Id")).isNull() &&
           rs.value(QStringLiteral("Patient_Id")).toDouble() > 0;
}

// Example: a stamp of 45000.5 days becomes 3888043200 seconds, so differences below half a second
// vanish. A deleted row reads as 0 and so differs from any loaded non-zero stamp.
bool IsTerminModifiedElsewhere(db::Database& database, qint32 terminId,
                               vb::OleDate loadedEditStamp) {
    // Both stamps are whole seconds; compare them as such.
    return qRound64(GetTerminEditDate(database, terminId) * 86400.0) !=
           qRound64(loadedEditStamp * 86400.0);
}

BookingResult SaveTermin(db::Database& database, const SaveRequest& request) {
    const TerminStatementParts& parts = request.parts;
    // Only a negative id inserts; an id of 0 is treated as an existing appointment.
    const bool existing = request.terminId >= 0;
    // A selected type with no practitioner or room ticked gets text 1104, naming both terms joined
    // by a slash.
    if (request.typeSelected && !parts.AnyDocRoomTicked)
        return BookingResult::refused(core::LoadText(
            1104, {QStringLiteral("%s"),
                   refdata::gTermPractitioner + QLatin1Char('/') + refdata::gTermRoom}));
    // Both texts are built before either is tested; when both apply, the resource text, first in
    // the list, is the one returned.
    for (const QString& tooLong : {ResourcesTooLongText(parts), NameTooLongText(parts)})
        if (!tooLong.isEmpty())
            return BookingResult::refused(tooLong);

    BookingResult result;
    try {
        db::Transaction transaction(database);
        // Existence is tested before the stamp, since a missing row reads as stamp 0 and would
        // otherwise be reported as modified rather than deleted.
        if (existing && !TerminExists(database, request.terminId))
            return BookingResult::refused(DeletedElsewhereText());
        // A taken-over placeholder is refused once it has a person, whether or not its stamp
        // changed.
        if (existing &&
            (IsTerminModifiedElsewhere(database, request.terminId, request.loadedEditStamp) ||
             (request.takenOverPlaceholder && HasPerson(database, request.terminId))))
            return BookingResult::refused(ModifiedElsewhereText());
        if (const QString gone = PersonGoneText(database, parts.TerminPatId); !gone.isEmpty())
            return BookingResult::refused(gone);

        // What collides now is judged against what the user was shown, inside the lock: a
        // row booked or changed since the window's check was never agreed to.
        const QList<CollidingRow> rows =
            ReadCollidingRows(database, request.begin, request.end,
                              ResourceIdsOf(parts.TerminResources), request.terminId);
        // A blocking value of 0 or above is the index of the first row the consent does not cover;
        // the refusal names that row's id.
        if (const int blocking = FirstBlockingRow(rows, request.consent); blocking >= 0)
            return BookingResult::collision(collisionText(rows.at(blocking)));
        if (request.patSimultaneousProhibit && parts.TerminPatId > 0) {
            const PatCollision own = FindPatCollision(database, parts.TerminPatId, request.terminId,
                                                      request.begin, request.end);
            // A failed double-booking check ends as a failure with text 1902 and the repair
            // advice; a found double booking ends as a collision with text 1902 alone.
            if (own.failed)
                return BookingResult::failed(WriteFailureText(core::LoadText(1902)));
            if (own.count > 0)
                return BookingResult::collision(core::LoadText(1902));
        }

        // The request's parts stay untouched. The copy gets the unique stamp both in NewEditStamp
        // and at stampIndex, where BuildTerminSQL put Datum_Bearbeitung, so the statement writes
        // the unique stamp rather than the rounded time.
        TerminStatementParts stamped = parts;
        result.stamp = UniqueEditStamp(database, request.now);
        stamped.NewEditStamp = result.stamp;
        stamped.values[stamped.stampIndex] = vb::Variant::fromDate(result.stamp);

        // Deletion needs both the consent and a ticked practitioner or room. The ids come from the
        // rows already read, with one ? bound per id.
        if (request.consent.deleteCollisions && parts.AnyDocRoomTicked) {
            QList<vb::Variant> ids;
            QStringList marks;
            for (const CollidingRow& row : rows) {
                if (DeletedByConsent(row, request.consent)) {
                    ids << vb::Variant::fromLong(row.id);
                    marks << QStringLiteral("?");
                }
            }
            if (!ids.isEmpty()) {
                result.rowsDeleted =
                    database.execute(QStringLiteral("DELETE FROM Termine WHERE Kennummer IN (") +
                                         marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                     ids);
                // The change log records the deleted ids, comma-joined, under the id of the
                // appointment being saved.
                QStringList idTexts;
                for (const vb::Variant& id : ids)
                    idTexts << id.toString();
                WriteChangeLog(database, request.terminId, request.operatorName,
                               kActionDeleteCollisions + QStringLiteral("Kennummer IN (") +
                                   idTexts.join(QLatin1Char(',')) + QLatin1Char(')'));
            }
        }

        if (!existing) {
            const BoundStatement insert =
                InsertTerminStatement(stamped, request.begin, request.end);
            database.execute(insert.sql, insert.params);
            // The new id is read from the connection right after the insert, before the change log
            // is written.
            result.terminId = static_cast<qint32>(db::connectionOf(database).lastInsertRowid());
            WriteChangeLog(database, result.terminId, request.operatorName, kActionNew);
        } else {
            const BoundStatement update =
                UpdateTerminStatement(stamped, request.terminId, request.begin, request.end);
            // The row went between the existence test and here only if the test failed to see
            // it; either way an update that changes no row is no save.
            if (database.execute(update.sql, update.params) != 1)
                return BookingResult::refused(DeletedElsewhereText());
            result.terminId = request.terminId;
            // Only an update touches the documentation entries, with the person and begin just
            // saved.
            UpdateDocumentationTermin(database, request.terminId, parts.TerminPatId, request.begin);
            WriteChangeLog(database, result.terminId, request.operatorName, kActionChange);
        }
        transaction.commit();
        // rowsWritten is set only once the commit has returned.
        result.rowsWritten = 1;
        return result;
    } catch (const db::DbError& error) {
        BookingResult failed = BookingResult::failed(WriteFailureText(error));
        failed.error = error.number();
        return failed;
    }
}

}  // namespace booking
