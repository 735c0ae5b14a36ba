/*
 * Reads, inside a booking's write, the stored appointments that overlap a span and name one of the
 * ticked resources, and decides which of them stop the write. ReadCollidingRows reuses
 * CollisionQuery with a bare request, keeps the rows whose resource text names a ticked resource,
 * and classes each one. FirstBlockingRow then walks those rows in order against the user's
 * consent, where a row counts as seen only while its id and its edit stamp to the second match.
 */
#include "booking/collision_recheck.h"

#include "booking/collision_check.h"
#include "core/program_preferences.h"
#include "platform/db/database.h"
#include "platform/vb/variant.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"

namespace booking {

namespace {

// Null gives 0; any other value is cut toward zero to a 32-bit id.
qint32 fieldLong(const vb::Variant& value) {
    return value.isNull() ? 0 : static_cast<qint32>(value.toDouble());
}

vb::OleDate stampOf(const vb::Variant& value) {
    return value.isNull() ? 0 : value.toDouble();
}

}  // namespace

bool NamesAnyResource(const QString& resources, const QList<int>& resourceIds) {
    for (const int id : refdata::ResourceIdsNamedIn(resources))
        if (resourceIds.contains(id))
            return true;
    return false;
}

QList<int> ResourceIdsOf(const QString& resources) {
    return refdata::ResourceIdsNamedIn(resources);
}

int CollisionClassOf(qint32 patientId, qint32 statusId) {
    if (patientId > 0)
        return kCollisionPerson;
    // An id out of range is judged as type 0; with gStatusMax 5, a statusId of 7 reads the entry
    // of type 0.
    if (statusId < 0 || statusId > refdata::gStatusMax || statusId >= refdata::gStatuses.size())
        statusId = 0;
    // With gStatuses empty, even type 0 has no entry and the row counts as free.
    if (statusId < refdata::gStatuses.size() &&
        refdata::gStatuses.at(statusId).CollisionAllowed == refdata::kFalse)
        return kCollisionType;
    return kCollisionFree;
}

QList<CollidingRow> ReadCollidingRows(db::Database& database, vb::OleDate begin, vb::OleDate end,
                                      const QList<int>& resourceIds, qint32 excludeId) {
    QList<CollidingRow> rows;
    // With no resource ticked nothing can collide, so the database is not read.
    if (resourceIds.isEmpty())
        return rows;
    // Only the span and the excluded id are set; the resources are filtered below from each row's
    // own text.
    CollisionRequest request;
    request.begin = begin;
    request.end = end;
    request.terminId = excludeId;
    const core::SqlCondition query = CollisionQuery(request);
    db::Recordset rs =
        database.openRecordset(query.where, db::RecordsetType::ForwardOnly, query.params);
    for (; !rs.eof(); rs.moveNext()) {
        if (!NamesAnyResource(rs.value(QStringLiteral("Resources")).toString(), resourceIds))
            continue;
        CollidingRow row;
        row.id = fieldLong(rs.value(QStringLiteral("Kennummer")));
        row.patientId = fieldLong(rs.value(QStringLiteral("Patient_Id")));
        row.statusId = fieldLong(rs.value(QStringLiteral("Status_Id")));
        row.stamp = stampOf(rs.value(QStringLiteral("Datum_Bearbeitung")));
        row.collisionClass = CollisionClassOf(row.patientId, row.statusId);
        rows << row;
    }
    return rows;
}

bool SameEditStamp(vb::OleDate a, vb::OleDate b) {
    // Stamps are compared in whole seconds: 0.5 and 0.500004 day both give 43200.
    return qRound64(a * 86400.0) == qRound64(b * 86400.0);
}

bool SeenUnchanged(const CollidingRow& row, const QList<SeenRow>& rows) {
    for (const SeenRow& seen : rows)
        if (seen.id == row.id && SameEditStamp(seen.stamp, row.stamp))
            return true;
    return false;
}

bool DeletedByConsent(const CollidingRow& row, const CollisionConsent& consent) {
    return consent.deleteCollisions && !(consent.keepPatCollisions && row.patientId > 0) &&
           (SeenUnchanged(row, consent.shown) || SeenUnchanged(row, consent.confirmedOnRun));
}

int FirstBlockingRow(const QList<CollidingRow>& rows, const CollisionConsent& consent) {
    // With the preference on, no row blocks, whatever the consent.
    if (core::gAllowCollisions)
        return -1;
    for (int i = 0; i < rows.size(); ++i) {
        const CollidingRow& row = rows.at(i);
        // A row listed only in confirmedOnRun blocks unless the deletion option removes it.
        if (row.collisionClass == kCollisionFree || DeletedByConsent(row, consent) ||
            SeenUnchanged(row, consent.shown))
            continue;
        return i;
    }
    return -1;
}

}  // namespace booking
