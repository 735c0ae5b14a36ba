/*
 * Rewrites the quoted names in a translated statement that hold letters beyond ASCII so that they
 * use the spelling the database stores. withStoredNames reads every table, view and index name,
 * and every column name of every table, from sqlite_master. It then visits each such name in the
 * statement and splices in the first stored name that matches it by sameName but is spelled
 * differently. useStoredNames applies this to the statement and, when present, its rowid and
 * insert-select texts, but only when the translator flagged such names.
 */
#include "platform/db/stored_names.h"

#include <QStringList>

#include "platform/db/connection.h"
#include "platform/db/sql/jet_translator.h"
#include "platform/db/sql/quoted_names.h"

namespace db {

QString withStoredNames(Connection& connection, const QString& sql) {
    QStringList stored;
    {
        Statement names(connection,
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', "
                                       "'view', 'index') UNION SELECT p.name FROM sqlite_master "
                                       "AS m, pragma_table_info(m.name) AS p WHERE m.type = "
                                       "'table'"));
        while (names.step())
            stored << names.column(0).text;
    }
    QString result;
    int copied = 0;
    forEachNonAsciiName(sql, [&](int at, int length, const QString& text) {
        for (const QString& name : std::as_const(stored)) {
            // An exact match needs no rewrite, so the statement's own text stays in place.
            if (name != text && sameName(name, text)) {
                // The text between the end of the last replacement and this name is copied
                // unchanged, so this relies on the names arriving from left to right.
                result += sql.mid(copied, at - copied) + quoteName(name);
                copied = at + length;
                return;
            }
        }
    });
    return result + sql.mid(copied);
}

void useStoredNames(Connection& connection, TranslatedSql& translated) {
    if (!translated.nonAsciiNames)
        return;
    translated.sql = withStoredNames(connection, translated.sql);
    if (!translated.rowidSql.isEmpty())
        translated.rowidSql = withStoredNames(connection, translated.rowidSql);
    if (!translated.insertSelect.isEmpty())
        translated.insertSelect = withStoredNames(connection, translated.insertSelect);
}

}  // namespace db
