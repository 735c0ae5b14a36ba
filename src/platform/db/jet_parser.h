#pragma once

#include <QString>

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

// A name written as an SQLite identifier: in double quotes, quotes inside doubled.
QString quoteSqlName(const QString& name);

}  // namespace db
