#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QString>

#include "platform/db/sql/sql_functions.h"

// Runs `sql` on the database file through a plain sqlite3 connection that knows nothing of
// the program but its collation and SQL functions, as an older version of the program or
// the sqlite3 shell with the program's extension loaded writes.
inline void execPlain(const QString& path, const char* sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    db::registerJetExtensions(handle);
    EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(handle);
    sqlite3_close(handle);
}
