#include "booking/double_termine.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace booking {

namespace {

// A row of a slot with more than one row: the slot is the same beginning, end and resources.
struct SlotRow {
    qint32 slot = 0;  // the lowest id of the slot's rows
    qint32 id = 0;
    std::optional<double> type;
    std::optional<double> person;
    std::optional<double> edited;
};

std::optional<double> numberOrNull(const vb::Variant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

// The order of the database for a descending column: a Null is the lowest value.
bool higher(const std::optional<double>& a, const std::optional<double>& b) {
    return a != b && (!b || (a && *a > *b));
}

// The row to keep first among equal rows: the most recently edited, then the lowest id.
bool keptBefore(const SlotRow& a, const SlotRow& b) {
    if (a.edited != b.edited)
        return higher(a.edited, b.edited);
    return a.id < b.id;
}

// Exact copies of the slot: rows equal also in type and person (a Null equals nothing).
// Every row but the one kept of its kind goes from Rows into Doubles.
void takeExactCopies(std::vector<SlotRow>& rows, QList<DoubleTermin>& doubles) {
    std::vector<SlotRow> compared;
    std::vector<SlotRow> others;
    for (const SlotRow& row : rows)
        (row.type && row.person ? compared : others).push_back(row);
    std::sort(compared.begin(), compared.end(), [](const SlotRow& a, const SlotRow& b) {
        if (a.type != b.type)
            return *a.type < *b.type;
        if (a.person != b.person)
            return *a.person < *b.person;
        return keptBefore(a, b);
    });
    const SlotRow* kept = nullptr;
    for (const SlotRow& row : compared) {
        if (kept && row.type == kept->type && row.person == kept->person) {
            doubles.append({row.id, kept->id, true});
        } else {
            others.push_back(row);
            kept = &row;
        }
    }
    rows = std::move(others);
}

// Person-less copies among the slot's remaining rows: walked from the highest person down,
// a row without a person (0 or below) goes in favour of the row before it that stays.
void takePersonlessCopies(std::vector<SlotRow>& rows, QList<DoubleTermin>& doubles) {
    std::sort(rows.begin(), rows.end(), [](const SlotRow& a, const SlotRow& b) {
        if (a.person != b.person)
            return higher(a.person, b.person);
        return keptBefore(a, b);
    });
    qint32 keptId = 0;
    for (const SlotRow& row : rows) {
        if (keptId != 0 && row.person && *row.person <= 0)
            doubles.append({row.id, keptId, false});
        else
            keptId = row.id;
    }
}

// The deletes of the two kinds: the row goes only while it still equals its kept row in
// the columns compared, as the search found it.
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

QList<DoubleTermin> FindDoubles(db::Database& database) {
    // One grouping pass finds the slots with more than one row, and only their rows are
    // read, each with its slot's lowest id; sorted by that here, each slot's rows come
    // together. A slot's copies are listed in turn: a kept row is never deleted, so the
    // deletes need not wait for each other.
    db::Recordset rs = database.openRecordset(
        QStringLiteral(
            "SELECT g.slot, t.Kennummer, t.Status_Id, t.Patient_Id, t.Datum_Bearbeitung FROM "
            "Termine AS t INNER JOIN (SELECT Min(Kennummer) AS slot, Datum_Beginn AS b, "
            "Datum_Ende AS e, Resources AS r FROM Termine GROUP BY Datum_Beginn, Datum_Ende, "
            "Resources HAVING Count(*) > 1) AS g ON t.Datum_Beginn = g.b AND t.Datum_Ende = g.e "
            "AND t.Resources = g.r;"),
        db::RecordsetType::Snapshot);
    std::vector<SlotRow> rows;
    rows.reserve(static_cast<size_t>(rs.recordCount()));
    while (!rs.eof()) {
        rows.push_back({static_cast<qint32>(rs.fields(0).value().toDouble()),
                        static_cast<qint32>(rs.fields(1).value().toDouble()),
                        numberOrNull(rs.fields(2).value()), numberOrNull(rs.fields(3).value()),
                        numberOrNull(rs.fields(4).value())});
        rs.moveNext();
    }
    std::sort(rows.begin(), rows.end(),
              [](const SlotRow& a, const SlotRow& b) { return a.slot < b.slot; });
    QList<DoubleTermin> doubles;
    std::vector<SlotRow> slot;
    for (auto first = rows.begin(); first != rows.end();) {
        const auto last = std::find_if(first, rows.end(),
                                       [&](const SlotRow& row) { return row.slot != first->slot; });
        slot.assign(first, last);
        takeExactCopies(slot, doubles);
        takePersonlessCopies(slot, doubles);
        first = last;
    }
    return doubles;
}

int DeleteDoubles(db::Database& database, const QList<DoubleTermin>& doubles, int batchSize) {
    int deleted = 0;
    qsizetype next = 0;
    while (next < doubles.size()) {
        db::Transaction transaction(database);
        QElapsedTimer batchTime;
        batchTime.start();
        const qsizetype last = std::min<qsizetype>(doubles.size(), next + batchSize);
        int inBatch = 0;
        while (next < last && batchTime.elapsed() < kDoubleBatchMilliseconds) {
            const DoubleTermin& row = doubles[next++];
            inBatch += database.execute(
                row.exact ? kDeleteExact : kDeletePersonless,
                {vb::Variant::fromLong(row.deleteId), vb::Variant::fromLong(row.keptId)});
        }
        transaction.commit();
        deleted += inBatch;
    }
    return deleted;
}

DoubleCleanupResult DeleteDoubleTermineRows(db::Database& database) {
    DoubleCleanupResult result;
    try {
        result.deleted = DeleteDoubles(database, FindDoubles(database));
    } catch (const db::DbError& error) {
        result.error = error.text();
    }
    return result;
}

}  // namespace booking
