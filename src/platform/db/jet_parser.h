#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/jet_translator.h"

namespace db {

struct JetParseResult {
    TranslatedSql translated;
    // The translation holds today's year (a date literal without a year) and must not be
    // kept for later calls.
    bool dependsOnToday = false;
};

// Reads one Jet SQL statement and writes it for SQLite, without caching (translateJetSql
// caches). Throws DbError as translateJetSql does.
JetParseResult parseJetStatement(const QString& statement);

// INSERT INTO table (columns) with the rows of an SQLite SELECT of columnCount columns,
// each value given the type of the column it goes to. Without columns, the values go to
// the table's columns in order.
QString insertSelectSql(const QString& table, const QStringList& columns, const QString& select,
                        int columnCount);

// A name written as an SQLite identifier: in double quotes, quotes inside doubled.
QString quoteSqlName(const QString& name);

}  // namespace db
