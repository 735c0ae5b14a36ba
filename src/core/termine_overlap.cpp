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

// The test of a row that is no long appointment: the opposite of the first class's.
QString shortRowsTest() {
    return QStringLiteral("Datum_Ende - Datum_Beginn <= %1")
        .arg(kLongAppointmentClasses[0].minDays);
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

// The branch of the rows of at most kLongAppointmentDays: they begin within that many
// days before the window's start, and their end is tested in the index.
template <typename Bound>
QString shortRowsText(vb::OleDate start, vb::OleDate end, Bound bound) {
    QString rows = QStringLiteral("Datum_Beginn > ");
    rows += bound(start - kLongAppointmentDays - kMargin);
    rows += QStringLiteral(" AND Datum_Beginn < ");
    rows += bound(end + kMargin);
    rows += QStringLiteral(" AND Datum_Ende > ");
    rows += bound(start - kMargin);
    return rows;
}

// The branches of the length classes, joined by " OR ". Every branch also passes over
// rows that begin after the window inside its index, so that next year's long absences
// are not read.
template <typename Bound>
QString longRowsText(vb::OleDate start, vb::OleDate end, Bound bound) {
    QString rows;
    for (const LongAppointmentClass& lengths : kLongAppointmentClasses) {
        if (!rows.isEmpty())
            rows += QStringLiteral(" OR ");
        rows += QLatin1Char('(');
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
    return rows;
}

QString keyIn(const QString& table, const QString& rows) {
    return QStringLiteral("%1.Kennummer IN (SELECT Kennummer FROM %1 WHERE %2)").arg(table, rows);
}

// The filter with its bounds handed to `bound`, which gives each as a literal or as a "?"
// parameter; it is called in the order the bounds stand in the text.
template <typename Bound>
QString overlapFilterText(vb::OleDate start, vb::OleDate end, const QString& table, Bound bound) {
    QString rows = QLatin1Char('(') + shortRowsText(start, end, bound) + QLatin1Char(')');
    rows += QStringLiteral(" OR ") + longRowsText(start, end, bound);
    return keyIn(table, rows);
}

}  // namespace

QString TermineOverlapFilter(vb::OleDate start, vb::OleDate end, const QString& table) {
    return overlapFilterText(start, end, table, [](double value) { return number(value); });
}

TermineOverlapBranches TermineOverlapSplit(vb::OleDate start, vb::OleDate end,
                                           const QString& table) {
    const auto literal = [](double value) { return number(value); };
    TermineOverlapBranches branches;
    branches.shortRows =
        shortRowsText(start, end, literal) + QStringLiteral(" AND ") + shortRowsTest();
    branches.longRows = QStringLiteral("NOT (") + shortRowsTest() + QStringLiteral(") AND ") +
                        keyIn(table, longRowsText(start, end, literal));
    return branches;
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
