#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/sql/jet_tokenizer.h"
#include "platform/db/sql/jet_translator.h"

namespace db {

struct JetParseResult {
    TranslatedSql translated;
    // The translation holds today's year (a date literal without a year) and must not be
    // kept for later calls.
    bool dependsOnToday = false;
    // parseJetStatementBindingLiterals: the literals written as parameters, by the index of
    // their token, in the order of the parameters (which follow those of the Jet text).
    std::vector<int> boundLiterals;
};

// Reads one Jet SQL statement and writes it for SQLite, without caching (translateJetSql
// caches). Throws DbError as translateJetSql does.
JetParseResult parseJetStatement(const QString& statement);

// The same with the date and number literals that WHERE, ON and HAVING conditions compare
// columns with written as parameters, for a SELECT, INSERT, UPDATE or DELETE; `tokens` are
// the statement's.
JetParseResult parseJetStatementBindingLiterals(const QString& statement,
                                                std::vector<JetToken> tokens);

// INSERT INTO table (columns) with the rows of an SQLite SELECT of columnCount columns,
// each value given the type of the column it goes to. Without columns, the values go to
// the table's columns in order.
QString insertSelectSql(const QString& table, const QStringList& columns, const QString& select,
                        int columnCount);

// A name written as an SQLite identifier: in double quotes, quotes inside doubled.
QString quoteSqlName(const QString& name);

}  // namespace db
