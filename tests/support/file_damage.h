#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

// Damage made to a database file as a disk or a power cut leaves it, for the tests of what the
// program does when it meets it. Each change counts a change of the file in its header, so that
// every connection reads the file anew.

// The pages of the table or index `name` in the file of `database`, as SQLite lists them (the
// root first).
QList<qint64> pagesOf(db::Database& database, const QString& name);

// Zeroes page `page` of the database file at `path`.
void zeroPage(const QString& path, qint64 page);

// Deletes the row `id` of `table` through `database`, then puts the pages of the table's indexes
// back as they were before: the indexes name a row that the table no longer gives.
void dropRowKeepingItsIndexEntries(db::Database& database, const QString& table, qint64 id);
