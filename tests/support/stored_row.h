#pragma once

#include <QString>

struct sqlite3_stmt;

// The row a statement stands on as SQLite reads it: each value with its type and its bytes as
// they are (in hex), joined by '|', so that two files' rows compare value by value.
QString StoredRowText(sqlite3_stmt* row);
