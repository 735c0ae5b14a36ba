/*
 * Answers whether tables and columns exist, with each test taking either a given db::Database or
 * the program's connection gDB. The gDB forms call gDB_Open_Temp first and only then the database
 * form. The required-table check lists every name from requiredTableNames that TableExists does
 * not find.
 */
#include "core/table_checks.h"

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"

namespace core {

namespace {

const QString kCheckLineBreak = QStringLiteral("\r\n");

}  // namespace

bool TableExists(const db::Database& database, const QString& tableName) {
    if (!database.isOpen())
        return false;
    const db::TableDefs tables = database.tableDefs();
    for (int i = 0; i < tables.count(); ++i) {
        if (tables.item(i).name().compare(tableName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool FieldExists(const db::Database& database, const QString& tableName,
                 const QString& columnName) {
    if (!database.isOpen())
        return false;
    try {
        // item(tableName) raises kErrItemNotFound for a missing table, which ends as False below;
        // any other error is raised again.
        const db::FieldDefs fields = database.tableDefs().item(tableName).fields();
        for (int i = 0; i < fields.count(); ++i) {
            if (fields.item(i).name().compare(columnName, Qt::CaseInsensitive) == 0)
                return true;
        }
    } catch (const db::DbError& error) {
        // No such table.
        if (error.number() != db::kErrItemNotFound)
            throw;
    }
    return false;
}

bool CheckRequiredTables(const db::Database& database) {
    if (!database.isOpen())
        return true;
    QString missing;
    for (const QString& table : requiredTableNames()) {
        if (!TableExists(database, table))
            missing += table + kCheckLineBreak;
    }
    if (missing.isEmpty())
        return true;
    ui::MsgBox(
        QStringLiteral("ALERT : The following tables could not be found in the database.") +
            kCheckLineBreak + QStringLiteral("Please restore a backup copy of your database,") +
            kCheckLineBreak + QStringLiteral("or contact the manufacturer of this software.") +
            kCheckLineBreak + kCheckLineBreak + missing,
        ui::vbCritical);
    return false;
}

bool TableExists(const QString& tableName) {
    return gDB_Open_Temp() && TableExists(gDB, tableName);
}

bool FieldExists(const QString& tableName, const QString& columnName) {
    return gDB_Open_Temp() && FieldExists(gDB, tableName, columnName);
}

bool CheckRequiredTables() {
    // When gDB_Open_Temp fails, the check passes without touching gDB.
    return !gDB_Open_Temp() || CheckRequiredTables(gDB);
}

}  // namespace core
