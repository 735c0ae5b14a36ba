#pragma once

#include <QString>

namespace db {

class Connection;
struct TranslatedSql;

// SQLite matches names without regard to case for the letters A to Z only; Jet for every
// letter ("GERÄTE" is the table "Geräte"). A translated statement whose quoted names hold
// other letters (sql/quoted_names.h) gets them written as the database stores them.
//
// The statement with each quoted name that holds a letter beyond ASCII replaced by the
// stored name it matches, letter by letter without regard to case; names that match none
// stay as they are.
QString withStoredNames(Connection& connection, const QString& sql);
// Both texts of a translated statement, when it has such names (nonAsciiNames).
void useStoredNames(Connection& connection, TranslatedSql& translated);

}  // namespace db
