/*
 * Keeps a count of changes to Patienten inside the file. EnsurePersonChangeCount makes the count
 * table when it is missing, seeds its single row (pc_id 1) with 0 and adds one trigger for each
 * write kind, all in one transaction. It first asks ReadPersonChangeState and does nothing when
 * the row and all three triggers are there. ReadPersonChangeState reads the count and the number
 * of matching triggers in one statement.
 */
#include "core/person_change_count.h"

#include <QStringList>
#include <iterator>

#include "core/database_schema.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"

namespace core {

namespace {

// The triggers, one for each kind of write, by their names in the file.
struct CountTrigger {
    const char* name;
    const char* event;
};
constexpr CountTrigger kTriggers[] = {
    {"person_changes_insert", "INSERT"},
    {"person_changes_update", "UPDATE"},
    {"person_changes_delete", "DELETE"},
};

// The count wraps before it leaves the range of a Long; only its change matters.
QString triggerSql(const CountTrigger& trigger) {
    // Worked number: at 2147483646 the next write gives 2147483647 % 2147483647 = 0, so the count
    // stays within a Long.
    return QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON Patienten BEGIN UPDATE %3 SET "
               "pc_count = (pc_count + 1) % 2147483647 WHERE pc_id = 1; END")
        .arg(QLatin1String(trigger.name), QLatin1String(trigger.event),
             QLatin1String(kPersonChangesTable));
}

// Gives the quoted list for the IN clause, e.g. 'person_changes_insert', 'person_changes_update',
// 'person_changes_delete'.
QString triggerNames() {
    QStringList names;
    for (const CountTrigger& trigger : kTriggers)
        names << QStringLiteral("'%1'").arg(QLatin1String(trigger.name));
    return names.join(QStringLiteral(", "));
}

}  // namespace

bool EnsurePersonChangeCount(db::Database& database) {
    if (ReadPersonChangeState(database).kept)
        return false;
    db::Connection& connection = db::connectionOf(database);
    const QString table = QLatin1String(kPersonChangesTable);
    db::Transaction transaction(database);
    if (!database.tableDefs().contains(table))
        createSchemaTable(database, *schemaTable(table));
    // WHERE NOT EXISTS keeps a count already there instead of resetting it to 0.
    connection.exec(
        QStringLiteral("INSERT INTO %1 (pc_id, pc_count) SELECT 1, 0 WHERE NOT EXISTS (SELECT 1 "
                       "FROM %1 WHERE pc_id = 1)")
            .arg(table));
    for (const CountTrigger& trigger : kTriggers)
        connection.exec(triggerSql(trigger));
    connection.schemaChanged();
    transaction.commit();
    return true;
}

PersonChangeState ReadPersonChangeState(db::Database& database) {
    PersonChangeState state;
    try {
        // Scalar subqueries always give one row; a missing count row reads as NULL.
        db::Statement statement(
            db::connectionOf(database),
            QStringLiteral("SELECT (SELECT pc_count FROM %1 WHERE pc_id = 1), (SELECT count(*) "
                           "FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Patienten' "
                           "AND name IN (%2))")
                .arg(QLatin1String(kPersonChangesTable), triggerNames()));
        if (statement.step()) {
            const db::SqlValue count = statement.column(0);
            state.count = count.isNull() ? -1 : static_cast<qint64>(count.number());
            // Kept only with a count and exactly as many named triggers as kTriggers holds, three.
            state.kept = state.count >= 0 && statement.column(1).integer == std::ssize(kTriggers);
        }
    } catch (const db::DbError&) {
        // No table of the count: nothing is counted.
    }
    return state;
}

}  // namespace core
