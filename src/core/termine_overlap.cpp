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

}  // namespace

void createTermineOverlapIndex(db::Database& database) {
    database.execute(
        QStringLiteral("CREATE INDEX %1 ON Termine (Datum_Ende, Datum_Beginn) WHERE %2")
            .arg(QLatin1String(kLongAppointmentsIndex), longRowTest()));
}

QString TermineOverlapFilter(vb::OleDate start, vb::OleDate end, const QString& table) {
    return QStringLiteral(
               "%1.Kennummer IN (SELECT Kennummer FROM %1 WHERE (Datum_Beginn > %2 AND "
               "Datum_Beginn < %3 AND Datum_Ende > %5) OR (%4 AND Datum_Ende > %5))")
        .arg(table, number(start - kLongAppointmentDays - kMargin), number(end + kMargin),
             longRowTest(), number(start - kMargin));
}

QString TermineOverlapFilterBound(const QString& table) {
    return QStringLiteral(
               "%1.Kennummer IN (SELECT Kennummer FROM %1 WHERE (Datum_Beginn > ? AND "
               "Datum_Beginn < ? AND Datum_Ende > ?) OR (%2 AND Datum_Ende > ?))")
        .arg(table, longRowTest());
}

QList<vb::Variant> TermineOverlapParameters(vb::OleDate start, vb::OleDate end) {
    const vb::Variant after = vb::Variant::fromDouble(start - kMargin);
    return {vb::Variant::fromDouble(start - kLongAppointmentDays - kMargin),
            vb::Variant::fromDouble(end + kMargin), after, after};
}

}  // namespace core
