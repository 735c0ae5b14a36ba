#include "booking/double_termine.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/row_reader.h"
#include "platform/db/sql/text_collation.h"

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

// The value of a date column as the file compares it: a number, or (stored by another
// program) a text, which equals only the same text.
struct DateKey {
    bool text = false;
    double number = 0;
    QByteArray bytes;
    bool operator==(const DateKey& other) const {
        return text == other.text && (text ? bytes == other.bytes : number == other.number);
    }
};

DateKey dateKey(const db::RowReader& rows, int column) {
    DateKey key;
    if (!rows.storedNumber(column, key.number)) {
        const QByteArrayView bytes = rows.utf8(column);
        key.text = true;
        key.bytes = QByteArray(bytes.data(), bytes.size());
    }
    return key;
}

std::optional<double> numberOrNull(const db::RowReader& rows, int column) {
    double number = 0;
    if (rows.isNull(column))
        return std::nullopt;
    if (rows.storedNumber(column, number))
        return number;
    return rows.value(column).toDouble();
}

// A row of one time (beginning and end) before its slot is known.
struct TimeRow {
    QByteArray resources;
    SlotRow row;
};

// Among the rows of one time, those of equal resources (compared as the file compares
// texts, without regard to case) form a slot; each of a slot of more than one row goes to
// `rows` with its slot's lowest id.
void addSlotsOfTime(std::vector<TimeRow>& time, std::vector<SlotRow>& rows) {
    const auto text = [](const TimeRow& row) {
        return std::string_view(row.resources.constData(),
                                static_cast<size_t>(row.resources.size()));
    };
    const auto resourcesOrder = [&text](const TimeRow& a, const TimeRow& b) {
        return db::compareJetText(text(a), text(b)) < 0;
    };
    if (time.size() > 2)
        std::sort(time.begin(), time.end(), resourcesOrder);
    for (auto first = time.begin(); first != time.end();) {
        auto last = first + 1;
        while (last != time.end() && db::compareJetText(text(*first), text(*last)) == 0)
            ++last;
        if (last - first > 1) {
            qint32 slot = first->row.id;
            for (auto it = first; it != last; ++it)
                slot = std::min(slot, it->row.id);
            for (auto it = first; it != last; ++it) {
                rows.push_back(it->row);
                rows.back().slot = slot;
            }
        }
        first = last;
    }
    time.clear();
}

// The rows of every slot with more than one row (the same beginning, end and resources;
// a Null in any of them matches nothing), each with its slot's lowest id. One pass over
// the appointments in the order of their times, read from the index that holds every
// column asked for: no sort of the table and no second look at its rows.
std::vector<SlotRow> readSlotRows(db::Database& database) {
    std::vector<SlotRow> rows;
    db::RowReader reader(database,
                         QStringLiteral("SELECT Datum_Beginn, Datum_Ende, Resources, Kennummer, "
                                        "Status_Id, Patient_Id, Datum_Bearbeitung FROM Termine "
                                        "ORDER BY Datum_Beginn, Datum_Ende;"));
    std::vector<TimeRow> time;
    DateKey begin;
    DateKey end;
    while (reader.next()) {
        if (reader.isNull(0) || reader.isNull(1) || reader.isNull(2))
            continue;
        const DateKey rowBegin = dateKey(reader, 0);
        const DateKey rowEnd = dateKey(reader, 1);
        if (!(rowBegin == begin && rowEnd == end)) {
            addSlotsOfTime(time, rows);
            begin = rowBegin;
            end = rowEnd;
        }
        const QByteArrayView resources = reader.utf8(2);
        time.push_back({QByteArray(resources.data(), resources.size()),
                        {0, static_cast<qint32>(reader.number(3)), numberOrNull(reader, 4),
                         numberOrNull(reader, 5), numberOrNull(reader, 6)}});
    }
    addSlotsOfTime(time, rows);
    return rows;
}

}  // namespace

QList<DoubleTermin> FindDoubles(db::Database& database) {
    std::vector<SlotRow> rows = readSlotRows(database);
    // Sorted by their slot's lowest id, each slot's rows come together. A slot's copies are
    // listed in turn: a kept row is never deleted, so the deletes need not wait for each
    // other.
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
