#include "booking/double_termine.h"

#include <algorithm>

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"

namespace booking {

namespace {

// Walks rows ordered by their group (the first GroupColumns columns after Kennummer) and
// then by the row to keep first; a row is deleted when Deletable says so for it and the
// previous kept row of the same group.
template <typename Deletable>
QList<DoubleTermin> walkGroups(db::Database& database, const QString& sql, int groupColumns,
                               bool exact, Deletable deletable) {
    db::Recordset rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
    QList<DoubleTermin> doubles;
    QList<vb::Variant> kept;
    qint32 keptId = 0;
    while (!rs.eof()) {
        QList<vb::Variant> group;
        for (int i = 1; i <= groupColumns; ++i) {
            group.append(rs.fields(i).value());
        }
        const qint32 id = static_cast<qint32>(rs.fields(0).value().toDouble());
        const vb::Variant person = rs.value(QStringLiteral("Patient_Id"));
        if (keptId != 0 && group == kept && deletable(person)) {
            doubles.append({id, keptId, exact});
        } else {
            kept = group;
            keptId = id;
        }
        rs.moveNext();
    }
    return doubles;
}

// The deletes of the two passes: the row goes only while it still equals its kept row in
// the columns the pass compared, as the search found it.
const QString kDeleteExact = QStringLiteral(
    "DELETE FROM Termine WHERE Kennummer = ? AND EXISTS (SELECT 1 FROM Termine AS k WHERE "
    "k.Kennummer = ? AND k.Datum_Beginn = Termine.Datum_Beginn AND k.Datum_Ende = "
    "Termine.Datum_Ende AND k.Status_Id = Termine.Status_Id AND k.Patient_Id = "
    "Termine.Patient_Id AND k.Resources = Termine.Resources);");
const QString kDeletePersonless = QStringLiteral(
    "DELETE FROM Termine WHERE Kennummer = ? AND Patient_Id <= 0 AND EXISTS (SELECT 1 FROM "
    "Termine AS k WHERE k.Kennummer = ? AND k.Datum_Beginn = Termine.Datum_Beginn AND "
    "k.Datum_Ende = Termine.Datum_Ende AND k.Resources = Termine.Resources);");

}  // namespace

QList<DoubleTermin> FindExactDoubles(db::Database& database) {
    // A Null in a compared column never matches, so such rows are never duplicates.
    return walkGroups(
        database,
        QStringLiteral(
            "SELECT t.Kennummer, t.Datum_Beginn, t.Datum_Ende, t.Status_Id, t.Patient_Id, "
            "t.Resources FROM Termine AS t INNER JOIN (SELECT Datum_Beginn AS b, Datum_Ende AS "
            "e, Status_Id AS s, Patient_Id AS p, Resources AS r FROM Termine GROUP BY "
            "Datum_Beginn, Datum_Ende, Status_Id, Patient_Id, Resources HAVING Count(*) > 1) "
            "AS g ON t.Datum_Beginn = g.b AND t.Datum_Ende = g.e AND t.Status_Id = g.s AND "
            "t.Patient_Id = g.p AND t.Resources = g.r ORDER BY t.Datum_Beginn, t.Datum_Ende, "
            "t.Status_Id, t.Patient_Id, t.Resources, t.Datum_Bearbeitung DESC, t.Kennummer;"),
        5, true, [](const vb::Variant&) { return true; });
}

QList<DoubleTermin> FindPersonlessDoubles(db::Database& database) {
    return walkGroups(
        database,
        QStringLiteral(
            "SELECT t.Kennummer, t.Datum_Beginn, t.Datum_Ende, t.Resources, t.Patient_Id FROM "
            "Termine AS t INNER JOIN (SELECT Datum_Beginn AS b, Datum_Ende AS e, Resources AS r "
            "FROM Termine GROUP BY Datum_Beginn, Datum_Ende, Resources HAVING Count(*) > 1) AS "
            "g ON t.Datum_Beginn = g.b AND t.Datum_Ende = g.e AND t.Resources = g.r ORDER BY "
            "t.Datum_Beginn, t.Datum_Ende, t.Resources, t.Patient_Id DESC, t.Datum_Bearbeitung "
            "DESC, t.Kennummer;"),
        3, false,
        [](const vb::Variant& person) { return !person.isNull() && person.toDouble() <= 0; });
}

int DeleteDoubles(db::Database& database, const QList<DoubleTermin>& doubles, int batchSize) {
    int deleted = 0;
    for (qsizetype first = 0; first < doubles.size(); first += batchSize) {
        db::Transaction transaction(database);
        int inBatch = 0;
        const qsizetype last = std::min<qsizetype>(doubles.size(), first + batchSize);
        for (qsizetype i = first; i < last; ++i) {
            inBatch += database.execute(doubles[i].exact ? kDeleteExact : kDeletePersonless,
                                        {vb::Variant::fromLong(doubles[i].deleteId),
                                         vb::Variant::fromLong(doubles[i].keptId)});
        }
        transaction.commit();
        deleted += inBatch;
    }
    return deleted;
}

DoubleCleanupResult DeleteDoubleTermineRows(db::Database& database) {
    DoubleCleanupResult result;
    try {
        result.deleted += DeleteDoubles(database, FindExactDoubles(database));
        result.deleted += DeleteDoubles(database, FindPersonlessDoubles(database));
    } catch (const db::DbError& error) {
        result.error = error.text();
    }
    return result;
}

}  // namespace booking
