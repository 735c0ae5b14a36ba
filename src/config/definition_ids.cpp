#include "config/definition_ids.h"

#include "core/resource_item_uses.h"
#include "platform/db/database.h"

namespace config {

namespace {

// True when a row of the query (with the item as its one parameter) exists. The item is
// looked for whole: at the start of the list or after a ";".
bool anyRow(db::Database& database, const QString& sql, const QString& item) {
    return !database
                .openRecordset(sql, db::RecordsetType::ForwardOnly,
                               {vb::Variant(QLatin1Char(';') + item)})
                .eof();
}

}  // namespace

bool resourceIdInUse(db::Database& database, int id) {
    const QString item = QStringLiteral("D%1;").arg(id);
    return core::AppointmentsNameItem(database, item) ||
           anyRow(database,
                  QStringLiteral("SELECT TOP 1 Kennummer FROM Pages "
                                 "WHERE InStr(';' & Resources, ?) > 0;"),
                  item);
}

bool methodIdInUse(db::Database& database, int id) {
    return core::AppointmentsNameItem(database, QStringLiteral("U%1;").arg(id));
}

bool pageIdInUse(db::Database& database, int id) {
    if (anyRow(database,
               QStringLiteral("SELECT TOP 1 Kennummer FROM Stations "
                              "WHERE InStr(';' & VisiblePages, ?) > 0;"),
               QStringLiteral("P%1;").arg(id)))
        return true;
    return !database
                .openRecordset(QStringLiteral("SELECT TOP 1 Kennummer FROM Stations "
                                              "WHERE StartupForm = ?;"),
                               db::RecordsetType::ForwardOnly, {vb::Variant(id + 1)})
                .eof();
}

}  // namespace config
