#include "config/definition_ids.h"

#include "platform/db/database.h"
#include "refdata/column_values.h"

namespace config {

namespace {

// Reads one text column of a query and collects the items of one letter from each value.
QSet<int> collectFromQuery(db::Database& database, const QString& sql, QChar letter) {
    QSet<int> ids;
    db::Recordset rows = database.openRecordset(sql, db::RecordsetType::ForwardOnly);
    for (; !rows.eof(); rows.moveNext())
        collectItemIds(refdata::columnText(rows.fields(0).value()), letter, ids);
    return ids;
}

}  // namespace

void collectItemIds(const QString& list, QChar letter, QSet<int>& ids) {
    const QStringList items = list.split(QLatin1Char(';'));
    // Every piece but the last is an item; the last is the text after the final ";".
    for (qsizetype i = 0; i + 1 < items.size(); ++i) {
        const QString& item = items.at(i);
        if (item.size() < 2 || item.at(0).toUpper() != letter.toUpper())
            continue;
        bool ok = false;
        const int id = item.mid(1).toInt(&ok);
        if (ok && id >= 0)
            ids.insert(id);
    }
}

QSet<int> referencedResourceIds(db::Database& database) {
    QSet<int> ids = collectFromQuery(
        database,
        QStringLiteral("SELECT DISTINCT Resources FROM Termine WHERE Resources LIKE '*D*';"),
        QLatin1Char('D'));
    ids.unite(collectFromQuery(database, QStringLiteral("SELECT Resources FROM Pages;"),
                               QLatin1Char('D')));
    return ids;
}

QSet<int> referencedMethodIds(db::Database& database) {
    return collectFromQuery(
        database,
        QStringLiteral("SELECT DISTINCT Resources FROM Termine WHERE Resources LIKE '*U*';"),
        QLatin1Char('U'));
}

QSet<int> referencedPageIds(db::Database& database) {
    QSet<int> ids = collectFromQuery(database, QStringLiteral("SELECT VisiblePages FROM Stations;"),
                                     QLatin1Char('P'));
    db::Recordset rows = database.openRecordset(
        QStringLiteral("SELECT StartupForm FROM Stations WHERE StartupForm > 0;"),
        db::RecordsetType::ForwardOnly);
    for (; !rows.eof(); rows.moveNext())
        ids.insert(static_cast<int>(refdata::columnNumber(rows.fields(0).value())) - 1);
    return ids;
}

}  // namespace config
