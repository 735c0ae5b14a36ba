#include "core/termine_overlap.h"

#include <QtGlobal>

#include "platform/db/database.h"

namespace core {

namespace {

constexpr double kMargin = 1.0 / 1440.0;  // one minute

QString number(double value) {
    return QString::number(value, 'f', 8);
}

// The long-row test exactly as the filtered index states it, so that the database can
// match the query's condition to the index.
QString longRowTest() {
    return QStringLiteral("Datum_Ende - Datum_Beginn > %1").arg(kLongAppointmentDays);
}

// The filter with its bounds given as literals or "?" parameters (the latest begin and
// the earliest end stand twice).
QString overlapFilterText(const QString& table, const QString& earliestBegin,
                          const QString& latestBegin, const QString& earliestEnd) {
    return QStringLiteral(
               "%1.Kennummer IN (SELECT Kennummer FROM %1 WHERE (Datum_Beginn > %2 AND "
               "Datum_Beginn < %3 AND Datum_Ende > %5) OR (%4 AND Datum_Ende > %5 AND "
               "Datum_Beginn < %3))")
        .arg(table, earliestBegin, latestBegin, longRowTest(), earliestEnd);
}

}  // namespace

void createTermineOverlapIndex(db::Database& database) {
    database.execute(
        QStringLiteral("CREATE INDEX %1 ON Termine (Datum_Ende, Datum_Beginn) WHERE %2")
            .arg(QLatin1String(kLongAppointmentsIndex), longRowTest()));
}

QString TermineOverlapFilter(vb::OleDate start, vb::OleDate end, const QString& table) {
    return overlapFilterText(table, number(start - kLongAppointmentDays - kMargin),
                             number(end + kMargin), number(start - kMargin));
}

SqlCondition TermineOverlapCondition(vb::OleDate start, vb::OleDate end, const QString& table) {
    const QString bound = QStringLiteral("?");
    return {
        overlapFilterText(table, bound, bound, bound),
        {vb::Variant(start - kLongAppointmentDays - kMargin), vb::Variant(end + kMargin),
         vb::Variant(start - kMargin), vb::Variant(start - kMargin), vb::Variant(end + kMargin)}};
}

}  // namespace core
