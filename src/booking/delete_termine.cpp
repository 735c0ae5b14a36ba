/*
 * Builds the WHERE conditions for each way the delete page can pick appointments and runs the
 * deletion. Each condition is SQL text with "?" placeholders plus a parameter list in the same
 * order. DeleteTermineWhere runs the DELETE in a transaction. When exactly one row is expected and
 * none is deleted, it refuses and does not commit. Otherwise it writes a change-log entry in which
 * each placeholder is replaced by its literal value, and then commits. The helpers turn times of
 * day into whole seconds and add the person filter that several options share.
 */
#include "booking/delete_termine.h"

#include <cmath>

#include "booking/change_log.h"
#include "booking/edit_stamp.h"
#include "booking/save_termin.h"
#include "core/query_helpers.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"

namespace booking {

namespace {

// Twice the tolerance of a range's ends, in days (about two seconds).
constexpr double kRangeTolerance = 0.00002;

// A bound value as a Jet literal, for the change log: dates as #...#, texts in double
// quotes (doubled inside), numbers with a point.
QString literalOf(const vb::Variant& value) {
    // Empty and Null both become Null; any other type not listed becomes a number.
    switch (value.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            return QStringLiteral("Null");
        case vb::VarType::Date:
            return core::SQLDate(value.toDouble());
        case vb::VarType::String:
            // Doubling inner quotes keeps the literal whole: He said "hi" becomes "He said
            // ""hi""".
            return QLatin1Char('"') +
                   value.toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
        case vb::VarType::Boolean:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            // QString::number ignores the locale, so 1.5 is written with a point, and 15
            // significant digits keep a date-like double intact.
            return QString::number(value.toDouble(), 'g', 15);
    }
}

// The statement as it ran: each "?" outside a quoted text replaced by its value, so the
// change log says what was deleted.
QString withValues(const QString& statement, const QList<vb::Variant>& params) {
    // next counts the placeholders used so far. Any "?" beyond the parameter list stays as it is.
    QString text;
    qsizetype next = 0;
    QChar quote;
    for (const QChar c : statement) {
        if (!quote.isNull()) {
            // Inside a quoted text, only the same quote character ends it. A doubled quote closes
            // the text and opens it again at once, so the text as a whole stays quoted.
            quote = c == quote ? QChar() : quote;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?' && next < params.size()) {
            // With params [42], "Kennummer = ? AND ..." becomes "Kennummer = 42 AND ...".
            text += literalOf(params.at(next++));
            continue;
        }
        text += c;
    }
    return text;
}

void appendPersonCondition(core::SqlCondition& condition, bool personlessOnly, qint32 personId) {
    // personlessOnly takes priority over personId, and a personId of 0 or less adds no filter at
    // all.
    if (personlessOnly) {
        condition.where += QStringLiteral(" AND Patient_Id <= 0");
    } else if (personId > 0) {
        condition.where += QStringLiteral(" AND Patient_Id = ?");
        condition.params.append(vb::Variant::fromLong(personId));
    }
}

// The time of day of an OLE date as whole seconds: the comparison of times is exact.
int secondsOfDay(vb::OleDate value) {
    // For example, 0.5 gives 43200. A fraction that rounds up to 86400 is folded back to 0 by the
    // modulo.
    const double fraction = value - std::floor(value);
    return static_cast<int>(std::lround(fraction * 86400.0)) % 86400;
}

QString secondsOfDayExpression(const char* column) {
    // The database rounds the column's fraction to whole seconds the same way secondsOfDay does,
    // so each side of "= ?" compares integers, not doubles.
    return QStringLiteral("Round((%1 - Int(%1)) * 86400, 0)").arg(QLatin1String(column));
}

}  // namespace

core::SqlCondition SingleTerminCondition(qint32 terminId, vb::OleDate loadedStamp) {
    // The id placeholder comes first, so its parameter must come before the edit-stamp parameters
    // added below.
    core::SqlCondition condition{QStringLiteral("Kennummer = ? AND "),
                                 {vb::Variant::fromLong(terminId)}};
    // A row loaded without a stamp still has none (Null or the zero date).
    condition.where += loadedStamp == 0 ? QStringLiteral("(Datum_Bearbeitung IS NULL OR (") +
                                              EditStampCondition() + QStringLiteral("))")
                                        : EditStampCondition();
    // The stamp parameters are added in both branches, because the wrapped form uses the same
    // EditStampCondition placeholders.
    condition.params += EditStampParameters(loadedStamp);
    return condition;
}

core::SqlCondition BookingRunCondition(vb::OleDate runStamp, bool personlessOnly, qint32 terminId) {
    core::SqlCondition condition;
    if (runStamp == 0) {
        // A run stamp of 0 narrows the deletion to the shown appointment alone, so it does not
        // match every row that has no stamp.
        condition = SingleTerminCondition(terminId, 0);
    } else {
        condition = {EditStampCondition(), EditStampParameters(runStamp)};
    }
    // Passing personId 0 means only personlessOnly can narrow a run.
    appendPersonCondition(condition, personlessOnly, 0);
    return condition;
}

core::SqlCondition EqualTerminCondition(const EqualTerminCriteria& c) {
    core::SqlCondition condition;
    // Resources is matched as exact text, so the same resources listed in a different order do not
    // match.
    condition.where = secondsOfDayExpression("Datum_Beginn") + QStringLiteral(" = ? AND ") +
                      secondsOfDayExpression("Datum_Ende") +
                      QStringLiteral(" = ? AND Status_Id = ? AND Resources = ?");
    condition.params = {vb::Variant(secondsOfDay(c.beginTime)),
                        vb::Variant(secondsOfDay(c.endTime)), vb::Variant(c.statusId),
                        vb::Variant(c.resources)};
    // An after of 0 or less skips both the date limit and the weekday limit, even when sameWeekday
    // is set.
    if (c.after > 0) {
        condition.where += QStringLiteral(" AND Datum_Beginn > ?");
        condition.params.append(vb::Variant::fromDate(c.after));
        if (c.sameWeekday) {
            condition.where += QStringLiteral(" AND Weekday(Datum_Beginn) = ?");
            // Sunday is 1, as Weekday counts; OLE day 1 (31 Dec 1899) was a Sunday.
            const long long day = static_cast<long long>(std::floor(c.after));
            // The double modulo keeps the result in 1..7 for days before day 1: day 8 gives 1
            // (Sunday), and day 0 gives 7 (Saturday).
            condition.params.append(vb::Variant(static_cast<int>(((day - 1) % 7 + 7) % 7 + 1)));
        }
    }
    appendPersonCondition(condition, c.personlessOnly, c.personId);
    return condition;
}

core::SqlCondition RangeCondition(vb::OleDate begin, vb::OleDate end,
                                  const QString& resourceCondition, bool personlessOnly) {
    core::SqlCondition condition;
    if (!resourceCondition.isEmpty()) {
        // The resource condition text is put in as it stands and adds no parameters, so it must
        // not contain placeholders.
        condition.where = resourceCondition + QStringLiteral(" AND ");
    }
    condition.where += QStringLiteral("Datum_Ende > ? AND Datum_Beginn < ?");
    // Moving each end inward by kRangeTolerance makes an appointment that touches the range by
    // under about two seconds fall outside: one ending at 10:00:01 is not in a range that begins
    // at 10:00.
    condition.params = {vb::Variant::fromDate(begin + kRangeTolerance),
                        vb::Variant::fromDate(end - kRangeTolerance)};
    appendPersonCondition(condition, personlessOnly, 0);
    return condition;
}

BookingResult DeleteTermineWhere(db::Database& database, const core::SqlCondition& condition,
                                 qint32 terminId, const QString& stationName,
                                 ExpectedRows expected) {
    // Refused with an empty text, so a DELETE is never run without a WHERE.
    if (condition.where.trimmed().isEmpty()) {
        return BookingResult::refused(QString());
    }
    const QString statement =
        QStringLiteral("DELETE * FROM Termine WHERE ") + condition.where + QStringLiteral(";");
    try {
        db::Transaction transaction(database);
        BookingResult result;
        result.rowsDeleted = database.execute(statement, condition.params);
        // Only ExpectedRows::One checks the count. TerminExists then decides whether the row was
        // changed or deleted elsewhere, and returning here skips both the change log and the
        // commit.
        if (expected == ExpectedRows::One && result.rowsDeleted == 0) {
            return BookingResult::refused(TerminExists(database, terminId)
                                              ? ModifiedElsewhereText()
                                              : DeletedElsewhereText());
        }
        // One log entry, under terminId, covers every row deleted, however many there are.
        WriteChangeLog(database, terminId, stationName, withValues(statement, condition.params));
        transaction.commit();
        return result;
    } catch (const db::DbError& error) {
        // A database error comes back as Failed with its text; commit was not reached.
        return BookingResult::failed(error.text());
    }
}

}  // namespace booking
