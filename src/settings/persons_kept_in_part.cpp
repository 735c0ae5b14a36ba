/*
 * Puts lost persons back into the repaired database under their numbers, with only the columns an
 * index told. Each qualifying Patienten row is first looked for in the repaired table. It is then
 * inserted with its indexed values and a dated note in Info, and marked keptInPart so that the
 * lost-rows list names it so.
 */
#include "settings/persons_kept_in_part.h"

#include <QStringList>

#include "core/date_formats.h"
#include "core/texts.h"
#include "platform/db/base/field_type.h"
#include "platform/db/database.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"

namespace settings {

namespace {

bool sameName(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool told(const db::LostRow& row, const char* column) {
    return row.indexed.contains(QLatin1String(column), Qt::CaseInsensitive);
}

}  // namespace

void KeepPersonsInPart(db::Database& repaired, std::vector<db::LostRow>& lost, vb::OleDate day) {
    const QString note = core::LoadText(
        4400, {QStringLiteral("%s"), vb::Format(vb::Variant::fromDate(day), core::gDateFormat)});
    for (db::LostRow& row : lost) {
        // Skipped are rows read from an unplaced leaf and rows whose Nachname or Vorname no index
        // told.
        if (!sameName(row.table, "Patienten") || row.fromUnplacedLeaf || !told(row, "Nachname") ||
            !told(row, "Vorname"))
            continue;
        const bool there =
            !repaired
                 .openRecordset(
                     QStringLiteral("SELECT Kennummer FROM Patienten WHERE Kennummer = ?"),
                     db::RecordsetType::Snapshot, {vb::Variant::fromDouble(double(row.id))})
                 .eof();
        if (there)
            continue;
        QStringList columns{QStringLiteral("[Kennummer]")};
        QList<vb::Variant> values{vb::Variant::fromDouble(double(row.id))};
        for (qsizetype i = 0; i < row.columns.size(); ++i) {
            const QString& column = row.columns[i];
            // Only indexed columns are copied. rowid and Kennummer are left out because the number
            // is already first, and Info is left out because it gets the note.
            if (!row.indexed.contains(column, Qt::CaseInsensitive) || sameName(column, "rowid") ||
                sameName(column, "Kennummer") || sameName(column, "Info"))
                continue;
            columns << QLatin1Char('[') + column + QLatin1Char(']');
            values << db::variantFromSql(row.values[size_t(i)], db::dbUnknownType);
        }
        columns << QStringLiteral("[Info]");
        values << vb::Variant(note);
        // Column names are bracketed, and each value goes through its own "?" parameter, one per
        // column.
        repaired.execute(
            QStringLiteral("INSERT INTO Patienten (%1) VALUES (%2)")
                .arg(columns.join(QLatin1String(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", "))),
            values);
        // Set only once the insert has returned. An exception leaves this row and every later one
        // unmarked.
        row.keptInPart = true;
    }
}

}  // namespace settings
