/*
 * Carries out the calendar grid's writes. Each write opens one db::Transaction on the given
 * database, re-reads the rows it touches, repeats the window's checks against the current data,
 * then writes and logs the change. It commits only when every step passed. A refusal or collision
 * returns before commit(), so nothing is committed, and a db::DbError becomes a Failed result with
 * WriteFailureText. Pattern appointments (Basic set) that hold a person are freed to Patient_Id -1
 * rather than deleted, so the slot stays in the calendar.
 */
#include "booking/grid_writes.h"

#include <QSet>
#include <QStringList>

#include "booking/change_log.h"
#include "booking/collision_check.h"
#include "booking/collision_recheck.h"
#include "booking/edit_stamp.h"
#include "booking/save_termin.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/vb/variant.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"

namespace booking {

namespace {

// The change-log action for deletions; DeleteTerminRange appends the id list to it.
const QString kActionDelete = QStringLiteral("Löschen");

// Ids go to the statements as Long variants and times as Date variants, the types the parameters
// are bound with.
vb::Variant idValue(qint32 id) {
    return vb::Variant::fromLong(id);
}
vb::Variant dateValue(vb::OleDate date) {
    return vb::Variant::fromDate(date);
}

// The "?, ?, ..." of an IN list and its values.
QString marksFor(int count) {
    // For a count of 3 this gives "?, ?, ?"; a count of 0 gives an empty string, which is why
    // DeleteTerminRange returns before building its IN list for no ids.
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Gives the values in the same order as ids, so they line up with the marks from marksFor.
QList<vb::Variant> idValues(const QList<qint32>& ids) {
    QList<vb::Variant> values;
    for (const qint32 id : ids)
        values << idValue(id);
    return values;
}

// {4, 7} becomes "4,7", the list written into the change-log text.
QString joinedIds(const QList<qint32>& ids) {
    QStringList texts;
    for (const qint32 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// Null and Empty read as 0, so a row without a person compares as 0; other values go through
// double and are truncated to qint32.
qint32 rowLong(const vb::Variant& value) {
    return value.isNull() || value.isEmpty() ? 0 : static_cast<qint32>(value.toDouble());
}

vb::OleDate dateOrZero(const vb::Variant& value) {
    return value.isNull() || value.isEmpty() ? 0 : value.toDouble();
}

// The person's other appointments overlapping begin to end, leaving out `skip`.
bool PersonBookedElsewhere(db::Database& database, qint32 patId, vb::OleDate begin, vb::OleDate end,
                           const QSet<qint32>& skip) {
    // Two appointments count as overlapping only when they share more than kOverlapTolerance: the
    // row must begin before end minus the tolerance and end after begin plus it. Rows that merely
    // touch at a boundary are not a double booking.
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Kennummer FROM Termine WHERE Patient_Id = ? AND Datum_Beginn < ? "
                       "AND Datum_Ende > ?"),
        db::RecordsetType::Snapshot,
        {idValue(patId), vb::Variant::fromDouble(end - kOverlapTolerance),
         vb::Variant::fromDouble(begin + kOverlapTolerance)});
    // The first overlapping row whose id is not in skip is enough. Callers put the appointment
    // being written, or the rows that move away, into skip.
    for (; !rs.eof(); rs.moveNext())
        if (!skip.contains(rowLong(rs.value(QStringLiteral("Kennummer")))))
            return true;
    return false;
}

}  // namespace

// Only exact entries match, so replacing 3 leaves "D30" alone. "D3;D5;" with old 3 and new 7
// splits into "D3", "D5" and "", and joins back to "D7;D5;". The trailing empty entry keeps the
// final ';'.
QString ReplaceResourceEntry(const QString& resources, qint32 oldId, qint32 newId) {
    const QString from = QStringLiteral("D%1").arg(oldId);
    QStringList entries = resources.split(QLatin1Char(';'));
    for (QString& entry : entries)
        if (entry == from)
            entry = QStringLiteral("D%1").arg(newId);
    return entries.join(QLatin1Char(';'));
}

PresenceResult SetPresenceMark(db::Database& database, qint32 terminId, int mark,
                               qint32 arrivalSeconds) {
    PresenceResult result;
    try {
        db::Transaction transaction(database);
        // The mark is bound twice: as a byte for Anwesend and as a Long for the IIf test.
        // Arrival_Id takes arrivalSeconds only for mark 1 when the stored arrival is Null or 0 or
        // less; otherwise it keeps its value.
        const int changed = database.execute(
            QStringLiteral("UPDATE Termine SET Anwesend = ?, Arrival_Id = IIf(? = 1 AND "
                           "Nz(Arrival_Id, 0) <= 0, ?, Arrival_Id) WHERE Kennummer = ?"),
            {vb::Variant::fromByte(static_cast<quint8>(mark)), vb::Variant::fromLong(mark),
             vb::Variant::fromLong(arrivalSeconds), idValue(terminId)});
        // Kennummer is the key, so 0 changed rows means the appointment no longer exists.
        if (changed != 1) {
            result.outcome = Outcome::Refused;
            result.reason = DeletedElsewhereText();
            return result;
        }
        // Reads back what the UPDATE left, inside the same transaction. When an arrival was
        // already stamped, this is the earlier one, not arrivalSeconds.
        result.arrival = rowLong(
            database
                .openRecordset(QStringLiteral("SELECT Arrival_Id FROM Termine WHERE Kennummer = ?"),
                               db::RecordsetType::Snapshot, {idValue(terminId)})
                .value(QStringLiteral("Arrival_Id")));
        transaction.commit();
        result.terminId = terminId;
        result.rowsWritten = 1;
    } catch (const db::DbError& error) {
        result.outcome = Outcome::Failed;
        result.reason = WriteFailureText(error);
    }
    return result;
}

DeleteTerminResult DeleteTermin(db::Database& database, qint32 terminId, bool freePattern,
                                const QString& who) {
    DeleteTerminResult result;
    try {
        db::Transaction transaction(database);
        db::Recordset rs = database.openRecordset(
            QStringLiteral("SELECT Basic, Patient_Id FROM Termine WHERE Kennummer = ?"),
            db::RecordsetType::Snapshot, {idValue(terminId)});
        if (rs.eof()) {
            result.outcome = Outcome::Refused;
            result.reason = DeletedElsewhereText();
            return result;
        }
        // A Null or Empty Basic counts as not a pattern appointment.
        const vb::Variant basic = rs.value(QStringLiteral("Basic"));
        const bool pattern = !basic.isNull() && !basic.isEmpty() && basic.toBool();
        result.terminId = terminId;
        // rowLong turns a Null person into 0, so a pattern row with no person at all is freed too.
        // A pattern row already freed (-1) is deleted instead.
        result.freeing =
            pattern && freePattern && rowLong(rs.value(QStringLiteral("Patient_Id"))) >= 0;
        if (result.freeing) {
            database.execute(QStringLiteral("UPDATE Termine SET Patient_Id = -1, Info = '' "
                                            "WHERE Kennummer = ?"),
                             {idValue(terminId)});
            result.rowsWritten = 1;
        } else {
            database.execute(QStringLiteral("DELETE FROM Termine WHERE Kennummer = ?"),
                             {idValue(terminId)});
            result.rowsDeleted = 1;
        }
        // The log entry names the appointment whether it was freed or deleted.
        WriteChangeLog(database, terminId, who, kActionDelete);
        transaction.commit();
        return result;
    } catch (const db::DbError& error) {
        result.outcome = Outcome::Failed;
        result.reason = WriteFailureText(error);
        // freeing keeps its value on failure, but the counts go back to 0 because nothing was
        // committed.
        result.rowsDeleted = result.rowsWritten = 0;
        return result;
    }
}

BookingResult DeleteTerminRange(db::Database& database, const QList<qint32>& ids,
                                const QString& who) {
    BookingResult result;
    if (ids.isEmpty())
        return result;
    const QString in = QStringLiteral("Kennummer IN (") + marksFor(ids.size()) + QLatin1Char(')');
    try {
        db::Transaction transaction(database);
        // The delete must come first. It removes every listed row except pattern rows (Basic -1)
        // that hold a person, so the UPDATE below frees only those survivors. In the other order,
        // every row would first get Patient_Id -1 and then match Patient_Id <= 0, and pattern
        // appointments would be deleted.
        result.rowsDeleted = database.execute(
            QStringLiteral("DELETE FROM Termine WHERE (Basic <> -1 OR Basic IS NULL OR "
                           "Patient_Id <= 0 OR Patient_Id IS NULL) AND ") +
                in,
            idValues(ids));
        // Here the note becomes Null, whereas DeleteTermin and DeletePersonDay write an empty
        // string.
        result.rowsWritten = database.execute(
            QStringLiteral("UPDATE Termine SET Patient_Id = -1, Info = Null WHERE ") + in,
            idValues(ids));
        // A range has no single appointment, so the log entry uses id 0 and names the ids in its
        // text.
        WriteChangeLog(database, 0, who,
                       kActionDelete + QStringLiteral(" : Kennummer IN (") + joinedIds(ids) +
                           QLatin1Char(')'));
        transaction.commit();
        return result;
    } catch (const db::DbError& error) {
        return BookingResult::failed(WriteFailureText(error));
    }
}

BookingResult DeletePersonDay(db::Database& database, qint32 patId, vb::OleDate day,
                              const QString& who) {
    BookingResult result;
    // The bounds select every appointment overlapping the day. For day 45000 they are Datum_Beginn
    // < 45001 and Datum_Ende > 45000, so an appointment reaching across midnight counts too.
    const QList<vb::Variant> params = {idValue(patId), dateValue(day + 1), dateValue(day)};
    const QString where =
        QStringLiteral(" WHERE Patient_Id = ? AND Datum_Beginn < ? AND Datum_Ende > ?");
    try {
        db::Transaction transaction(database);
        // Only rows whose Basic is Null or 0 are deleted. The UPDATE then frees every row that is
        // left in the same interval, which are the person's pattern appointments.
        result.rowsDeleted =
            database.execute(QStringLiteral("DELETE FROM Termine") + where +
                                 QStringLiteral(" AND (Basic IS NULL OR Basic = 0)"),
                             params);
        result.rowsWritten = database.execute(
            QStringLiteral("UPDATE Termine SET Patient_Id = -1, Info = ''") + where, params);
        // A day with nothing to handle writes no log entry but still commits the empty
        // transaction.
        if (result.rowsDeleted + result.rowsWritten > 0)
            WriteChangeLog(database, 0, who,
                           QStringLiteral("Löschen aller heutigen Termine von Patient_Id = ") +
                               QString::number(patId));
        transaction.commit();
        return result;
    } catch (const db::DbError& error) {
        return BookingResult::failed(WriteFailureText(error));
    }
}

BookingResult AssignPerson(db::Database& database, qint32 terminId, qint32 shownPatId,
                           qint32 newPatId, bool patSimultaneousProhibit, vb::OleDate now) {
    try {
        db::Transaction transaction(database);
        // PersonGoneText returns an empty string while the person still exists.
        if (const QString gone = PersonGoneText(database, newPatId); !gone.isEmpty())
            return BookingResult::refused(gone);
        db::Recordset slot = database.openRecordset(
            QStringLiteral("SELECT Datum_Beginn, Datum_Ende, Resources FROM Termine WHERE "
                           "Kennummer = ?"),
            db::RecordsetType::Snapshot, {idValue(terminId)});
        // The slot's own times and resources are what is checked below, not the window's.
        if (slot.eof())
            return BookingResult::refused(DeletedElsewhereText());
        const vb::OleDate begin = slot.value(QStringLiteral("Datum_Beginn")).toDouble();
        const vb::OleDate end = slot.value(QStringLiteral("Datum_Ende")).toDouble();
        // A placeholder that a save, drop or copy overbooked may share its slot with
        // another person's appointment or a type that may not be overbooked: the person
        // would then be the slot's second.
        if (!core::gAllowCollisions) {
            // The slot itself is excluded from the rows read. Any other row whose collision class
            // is not kCollisionFree refuses the assignment, unless the global preference allows
            // collisions.
            for (const CollidingRow& row : ReadCollidingRows(
                     database, begin, end,
                     ResourceIdsOf(refdata::columnText(slot.value(QStringLiteral("Resources")))),
                     terminId)) {
                if (row.collisionClass != kCollisionFree)
                    return BookingResult::collision(
                        core::LoadText(501, {QStringLiteral("%s"), refdata::gTermPersons}));
            }
        }
        // Only a real person (id above 0) can be double-booked, so giving the slot to no one skips
        // this check.
        if (patSimultaneousProhibit && newPatId > 0 &&
            PersonBookedElsewhere(database, newPatId, begin, end, {terminId}))
            return BookingResult::collision(core::LoadText(1902));
        BookingResult result;
        result.stamp = UniqueEditStamp(database, now);
        // A person the window did not show means another workstation changed the slot.
        const QString still = shownPatId > 0
                                  ? QStringLiteral("Patient_Id = ?")
                                  : QStringLiteral("(Patient_Id IS NULL OR Patient_Id <= ?)");
        // The WHERE clause repeats what the window showed. For shownPatId -1, the parameter is 0
        // and the test is Patient_Id IS NULL OR Patient_Id <= 0. The slot was seen to exist above,
        // so 0 changed rows means another person now holds it.
        const int changed = database.execute(
            QStringLiteral("UPDATE Termine SET Patient_Id = ?, Datum_Bearbeitung = ? WHERE "
                           "Kennummer = ? AND ") +
                still,
            {idValue(newPatId), dateValue(result.stamp), idValue(terminId),
             idValue(shownPatId > 0 ? shownPatId : 0)});
        if (changed != 1)
            return BookingResult::refused(ModifiedElsewhereText());
        transaction.commit();
        result.terminId = terminId;
        result.rowsWritten = 1;
        return result;
    } catch (const db::DbError& error) {
        return BookingResult::failed(WriteFailureText(error));
    }
}

BookingResult InsertPersonTermin(db::Database& database, vb::OleDate begin, vb::OleDate end,
                                 qint32 patId, qint32 resourceId, bool patSimultaneousProhibit,
                                 vb::OleDate now) {
    try {
        db::Transaction transaction(database);
        if (const QString gone = PersonGoneText(database, patId); !gone.isEmpty())
            return BookingResult::refused(gone);
        // Id -1 excludes no row. Unlike AssignPerson, any row on that resource and time refuses
        // the insert, whatever its collision class.
        const QList<CollidingRow> rows = ReadCollidingRows(database, begin, end, {resourceId}, -1);
        // The cells were free when the window showed them: a row there now was booked
        // meanwhile.
        if (!rows.isEmpty() && !core::gAllowCollisions)
            return BookingResult::collision(
                core::LoadText(501, {QStringLiteral("%s"), refdata::gTermPersons}));
        if (patSimultaneousProhibit && patId > 0 &&
            PersonBookedElsewhere(database, patId, begin, end, {}))
            return BookingResult::collision(core::LoadText(1902));
        BookingResult result;
        result.stamp = UniqueEditStamp(database, now);
        // Begin and end are stored rounded to whole seconds. The resource list gets the same
        // "D<id>;" form that the LIKE terms and ReplaceResourceEntry expect.
        database.execute(
            QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Datum_Bearbeitung, "
                           "Patient_Id, Resources) VALUES (?, ?, ?, ?, ?)"),
            {dateValue(vb::roundToSecond(begin)), dateValue(vb::roundToSecond(end)),
             dateValue(result.stamp), idValue(patId),
             vb::Variant(QStringLiteral("D%1;").arg(resourceId))});
        // The new id is read on the same connection right after the INSERT, before commit, so it
        // belongs to this row.
        result.terminId = static_cast<qint32>(db::connectionOf(database).lastInsertRowid());
        transaction.commit();
        result.rowsWritten = 1;
        return result;
    } catch (const db::DbError& error) {
        return BookingResult::failed(WriteFailureText(error));
    }
}

BookingResult DropTermine(db::Database& database, const DropRequest& request) {
    // One dragged appointment as it will be written: its person, its old and new times and its new
    // resource list.
    struct Target {
        qint32 id = 0;
        qint32 patId = 0;
        vb::OleDate oldBegin = 0, begin = 0, end = 0;
        QString resources;
    };
    // A set, because the ids are looked up once for each covered row.
    const QSet<qint32> accepted(request.acceptedCover.begin(), request.acceptedCover.end());
    try {
        db::Transaction transaction(database);
        QList<Target> targets;
        QSet<qint32> moving;
        // Every dragged row is read and checked before anything is written. One failure returns
        // before commit(), so the whole drop stays unwritten.
        for (const qint32 id : request.ids) {
            db::Recordset rs = database.openRecordset(
                QStringLiteral("SELECT Datum_Beginn, Datum_Ende, Datum_Bearbeitung, Patient_Id, "
                               "Resources FROM Termine WHERE Kennummer = ?"),
                db::RecordsetType::Snapshot, {idValue(id)});
            // The offset was measured on the row as the view showed it.
            if (rs.eof())
                return BookingResult::refused(DeletedElsewhereText());
            Target t;
            t.id = id;
            t.patId = rowLong(rs.value(QStringLiteral("Patient_Id")));
            t.oldBegin = rs.value(QStringLiteral("Datum_Beginn")).toDouble();
            const vb::OleDate oldEnd = rs.value(QStringLiteral("Datum_Ende")).toDouble();
            // Both ends move by the same offset and are rounded to whole seconds, the form in
            // which they are stored.
            t.begin = vb::roundToSecond(t.oldBegin + request.offset);
            t.end = vb::roundToSecond(oldEnd + request.offset);
            const QString oldResources = refdata::columnText(rs.value(QStringLiteral("Resources")));
            t.resources = oldResources;
            // When the resource stays the same, the list is kept as read, including any entry of
            // the old resource.
            if (request.newResource != request.oldResource)
                t.resources =
                    ReplaceResourceEntry(t.resources, request.oldResource, request.newResource);
            // A row that would keep its times and resources is neither written nor logged:
            // a new edit stamp alone would make another workstation's edit of it refuse.
            if (t.begin == vb::roundToSecond(t.oldBegin) && t.end == vb::roundToSecond(oldEnd) &&
                t.resources == oldResources)
                continue;
            // Only the id and edit stamp are filled in, which is what SeenUnchanged compares
            // against the rows the view showed. A row with another stamp was edited after the
            // fill.
            CollidingRow now;
            now.id = id;
            now.stamp = dateOrZero(rs.value(QStringLiteral("Datum_Bearbeitung")));
            if (!SeenUnchanged(now, request.shown))
                return BookingResult::refused(ModifiedElsewhereText());
            targets << t;
            // Copies leave their originals in place, so only a move takes the dragged rows out of
            // the rows that could collide.
            if (!request.copy)
                moving << id;
        }
        // When every dragged row was skipped, the result is a default BookingResult with no rows
        // written. The transaction is left uncommitted, with nothing in it.
        if (targets.isEmpty())
            return {};
        // Every real target interval is checked, also the part beyond the grid's last row.
        for (const Target& t : targets) {
            if (!request.allowCollisions) {
                for (const CollidingRow& row :
                     ReadCollidingRows(database, t.begin, t.end, ResourceIdsOf(t.resources), -1)) {
                    // A row that is itself being moved will leave its place, so it does not block.
                    if (moving.contains(row.id))
                        continue;
                    if (row.patientId > 0)
                        return BookingResult::collision(
                            core::LoadText(227, {QStringLiteral("%s"), refdata::gTermPerson}));
                    // A covered row without a person passes only if the user agreed to cover it
                    // and it still carries the stamp the view showed.
                    if (!accepted.contains(row.id) || !SeenUnchanged(row, request.shown))
                        return BookingResult::collision(core::LoadText(228));
                }
            }
            if (request.patSimultaneousProhibit && t.patId > 0) {
                // moving doubles as the skip set. For a copy it is empty, so the original
                // appointment counts as the person's second booking at the new time only if the
                // two overlap.
                if (PersonBookedElsewhere(database, t.patId, t.begin, t.end, moving))
                    return BookingResult::collision(core::LoadText(1902));
            }
        }
        BookingResult result;
        // All rows of one drop get the same edit stamp.
        result.stamp = UniqueEditStamp(database, request.now);
        for (const Target& t : targets) {
            qint32 writtenId = t.id;
            if (request.copy) {
                // The copy takes every other column from its source row through INSERT ... SELECT,
                // but starts with Arrival_Id 0 and gets the new times, stamp and resources.
                database.execute(
                    QStringLiteral(
                        "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Datum_Bearbeitung, "
                        "Patient_Id, [Name], Resources, Info, Farb_Id, Status_Id, Anwesend, "
                        "Basic, Arrival_Id) SELECT ?, ?, ?, Patient_Id, [Name], ?, Info, "
                        "Farb_Id, Status_Id, Anwesend, Basic, 0 FROM Termine WHERE Kennummer = ?"),
                    {dateValue(t.begin), dateValue(t.end), dateValue(result.stamp),
                     vb::Variant(t.resources), idValue(t.id)});
                writtenId = static_cast<qint32>(db::connectionOf(database).lastInsertRowid());
            } else {
                database.execute(
                    QStringLiteral("UPDATE Termine SET Datum_Beginn = ?, Datum_Ende = ?, "
                                   "Resources = ?, Datum_Bearbeitung = ? WHERE Kennummer = ?"),
                    {dateValue(t.begin), dateValue(t.end), vb::Variant(t.resources),
                     dateValue(result.stamp), idValue(t.id)});
            }
            // For a copy, the log names the new row, and the text gives the old and new begin.
            WriteChangeLog(database, writtenId, request.who,
                           QStringLiteral("DragDrop ") +
                               (request.copy ? QStringLiteral("COPY") : QStringLiteral("MOVE")) +
                               QStringLiteral(" von ") + vb::generalDateString(t.oldBegin) +
                               QStringLiteral(" nach ") + vb::generalDateString(t.begin));
            // The result names the first written row (the first copy for a copy) and counts every
            // written one.
            if (result.terminId < 0)
                result.terminId = writtenId;
            ++result.rowsWritten;
        }
        transaction.commit();
        return result;
    } catch (const db::DbError& error) {
        return BookingResult::failed(WriteFailureText(error));
    }
}

}  // namespace booking
