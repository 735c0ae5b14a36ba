#pragma once

#include <QString>
#include <functional>

namespace db {

// SQLite matches names without regard to case for the letters A to Z only; Jet for every
// letter ("GERÄTE" is the table "Geräte"). A translated statement marks whether a quoted
// name of it holds other letters, so that those names can be written as the database
// stores them before it runs.
//
// True when a double-quoted name of the statement holds a letter beyond ASCII.
bool hasNonAsciiName(const QString& sql);
// Calls `visit` with the position and length (quotes included) and the text of each
// double-quoted name of the statement that holds a letter beyond ASCII, in the order of the
// statement; texts in single quotes are skipped.
void forEachNonAsciiName(const QString& sql,
                         const std::function<void(int at, int length, const QString& name)>& visit);

}  // namespace db
