#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "platform/db/sql/jet_translator.h"
#include "platform/db/sql/sql_functions.h"

// The steps of the plan SQLite makes for a Jet statement on the database file at `path`,
// as EXPLAIN QUERY PLAN gives them ("SEARCH Termine USING INDEX ...", "SCAN ...").
inline QStringList queryPlan(const QString& path, const QString& jetSql) {
    sqlite3* handle = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    db::registerJetExtensions(handle);
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + db::translateJetSql(jetSql).sql).toUtf8();
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(handle);
    QStringList steps;
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        steps << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return steps;
}
