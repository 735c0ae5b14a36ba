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

QString TermineOverlapFilter(vb::OleDate start, vb::OleDate end, const QString& table) {
    const QString endsAfter = QStringLiteral("Datum_Ende > ") + number(start - kMargin);
    QString rows =
        QStringLiteral("(Datum_Beginn > %1 AND Datum_Beginn < %2 AND %3)")
            .arg(number(start - kLongAppointmentDays - kMargin), number(end + kMargin), endsAfter);
    for (const LongAppointmentClass& lengths : kLongAppointmentClasses) {
        rows += QStringLiteral(" OR (") + classTest(lengths) + QStringLiteral(" AND ") + endsAfter;
        if (lengths.maxDays > 0)
            rows += QStringLiteral(" AND Datum_Ende < ") + number(end + kMargin + lengths.maxDays);
        rows += QLatin1Char(')');
    }
    return QStringLiteral("%1.Kennummer IN (SELECT Kennummer FROM %1 WHERE %2)").arg(table, rows);
}

}  // namespace core
