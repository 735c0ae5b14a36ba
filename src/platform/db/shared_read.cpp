#include "platform/db/shared_read.h"

#include <sqlite3.h>

#include <QList>
#include <cstring>

#include "platform/db/connection.h"
#include "platform/db/database.h"

namespace db {

namespace {

// The connections that hold a shared read. Connections are used by the thread that opened
// them; each thread keeps its own list.
QList<Connection*>& holdingConnections() {
    thread_local QList<Connection*> connections;
    return connections;
}

// BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT and RELEASE: SQLite counts them as reading
// statements, but they end or begin transactions themselves.
bool controlsTransaction(const char* sql) {
    if (!sql)
        return false;
    while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n')
        ++sql;
    for (const char* word : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"}) {
        if (sqlite3_strnicmp(sql, word, static_cast<int>(std::strlen(word))) == 0)
            return true;
    }
    return false;
}

}  // namespace

SharedRead::SharedRead(const Database& database) {
    if (!database.isOpen())
        return;
    connection_ = connectionOf(database).shared_from_this();
    connection_->holdSharedRead();
}

SharedRead::~SharedRead() {
    end();
}

void SharedRead::end() {
    if (connection_)
        connection_->releaseSharedRead();
    connection_.reset();
}

void pauseSharedReads() {
    for (Connection* connection : std::as_const(holdingConnections()))
        connection->pauseSharedRead();
}

void Connection::holdSharedRead() {
    if (sharedReads_++ == 0)
        holdingConnections().append(this);
}

void Connection::releaseSharedRead() {
    if (--sharedReads_ > 0)
        return;
    holdingConnections().removeOne(this);
    pauseSharedRead();
}

void Connection::pauseSharedRead() {
    if (!sharedReadOpen_)
        return;
    sharedReadOpen_ = false;
    if (!handle_ || sqlite3_get_autocommit(handle_))
        return;
    // Nothing was written in it: ending it only gives up the read lock.
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A handle given up meanwhile (the file out of reach) is closed already.
        if (handle_)
            sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Connection::joinSharedRead(sqlite3_stmt* stmt) {
    if (depth_ > 0 || beginningSharedRead_)
        return;
    const bool inTransaction = !sqlite3_get_autocommit(handle_);
    // The engine ends a transaction by itself after some errors.
    if (sharedReadOpen_ && !inTransaction)
        sharedReadOpen_ = false;
    if (!sqlite3_stmt_readonly(stmt) || controlsTransaction(sqlite3_sql(stmt))) {
        pauseSharedRead();
        return;
    }
    if (sharedReadOpen_ || inTransaction)
        return;
    beginningSharedRead_ = true;
    try {
        exec(QStringLiteral("BEGIN"));
    } catch (...) {
        beginningSharedRead_ = false;
        throw;
    }
    beginningSharedRead_ = false;
    sharedReadOpen_ = true;
}

}  // namespace db
