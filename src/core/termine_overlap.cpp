#include "core/termine_overlap.h"

#include <QStringList>
#include <QtGlobal>

#include "platform/db/database.h"

namespace core {

namespace {

constexpr double kMargin = 1.0 / 1440.0;  // one minute

QString number(double value) {
    return QString::number(value, 'f', 8);
}

// The test of a length class exactly as its filtered index states it, so that the
// database can match the query's condition to the index.
QString classTest(const LongAppointmentClass& lengths) {
    QString test = QStringLiteral("Datum_Ende - Datum_Beginn > %1").arg(lengths.minDays);
    if (lengths.maxDays > 0)
        test += QStringLiteral(" AND Datum_Ende - Datum_Beginn <= %1").arg(lengths.maxDays);
    return test;
}

}  // namespace

QStringList createTermineOverlapIndexes(db::Database& database) {
    const db::IndexDefs indexes = database.tableDefs().item(QStringLiteral("Termine")).indexes();
    if (indexes.contains(QLatin1String(kFormerLongAppointmentsIndex)))
        database.execute(QStringLiteral("DROP INDEX %1 ON Termine")
                             .arg(QLatin1String(kFormerLongAppointmentsIndex)));
    QStringList made;
    for (const LongAppointmentClass& lengths : kLongAppointmentClasses) {
        if (indexes.contains(QLatin1String(lengths.index)))
            continue;
        database.execute(
            QStringLiteral("CREATE INDEX %1 ON Termine (Datum_Ende, Datum_Beginn) WHERE %2")
                .arg(QLatin1String(lengths.index), classTest(lengths)));
        made << QStringLiteral("Termine.") + QLatin1String(lengths.index);
    }
    return made;
}

namespace {

// The filter with its bounds handed to `bound`, which gives each as a literal or as a "?"
// parameter; it is called in the order the bounds stand in the text. Every branch also
// passes over rows that begin after the window inside its index, so that next year's long
// absences are not read.
template <typename Bound>
QString overlapFilterText(vb::OleDate start, vb::OleDate end, const QString& table, Bound bound) {
    QString rows = QStringLiteral("(Datum_Beginn > ");
    rows += bound(start - kLongAppointmentDays - kMargin);
    rows += QStringLiteral(" AND Datum_Beginn < ");
    rows += bound(end + kMargin);
    rows += QStringLiteral(" AND Datum_Ende > ");
    rows += bound(start - kMargin);
    rows += QLatin1Char(')');
    for (const LongAppointmentClass& lengths : kLongAppointmentClasses) {
        rows += QStringLiteral(" OR (");
        rows += classTest(lengths);
        rows += QStringLiteral(" AND Datum_Ende > ");
        rows += bound(start - kMargin);
        if (lengths.maxDays > 0) {
            rows += QStringLiteral(" AND Datum_Ende < ");
            rows += bound(end + kMargin + lengths.maxDays);
        }
        rows += QStringLiteral(" AND Datum_Beginn < ");
        rows += bound(end + kMargin);
        rows += QLatin1Char(')');
    }
    return QStringLiteral("%1.Kennummer IN (SELECT Kennummer FROM %1 WHERE %2)").arg(table, rows);
}

}  // namespace

QString TermineOverlapFilter(vb::OleDate start, vb::OleDate end, const QString& table) {
    return overlapFilterText(start, end, table, [](double value) { return number(value); });
}

SqlCondition TermineOverlapCondition(vb::OleDate start, vb::OleDate end, const QString& table) {
    SqlCondition condition;
    condition.where = overlapFilterText(start, end, table, [&](double value) {
        condition.params.push_back(vb::Variant(value));
        return QStringLiteral("?");
    });
    return condition;
}

}  // namespace core
