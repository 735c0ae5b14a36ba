#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/base/db_error.h"
#include "platform/db/base/sql_value.h"
#include "platform/db/file/write_turn.h"
#include "platform/vb/variant.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Connection;
struct TableModel;

// The busy handler of every connection: polls again after a varying pause, short at first
// and growing with the time waited and with what one attempt costs, until the
// connection's timeout has passed since the first attempt, and beyond it while a backup of
// the file runs (see file/backup_marker.h).
int waitForLock(void* connection, int attempt);

// Statements run by every connection of the process since it started, and how many of
// them ran outside a transaction, each in a transaction of its own (for a read a separate
// lock and check of the file: a round trip each on a network share). For measurements.
struct StatementCounts {
    quint64 statements = 0;
    quint64 ownTransactions = 0;
};
StatementCounts statementCounts();

// A commit is reported as done when it is in the file for good although the network
// dropped right after it, before the lock could be given up, or took the answer to the
// journal's deletion with it; the connection opens the file again before its next use. True
// once after any number of such commits in the process, so that a window can tell the user
// once that the save need not be repeated. A commit after whose end the file could not be
// asked whether it holds it raises 3042, which says that it may or may not.
bool takeCommitSavedBeforeDrop();

// The error of an I/O-class result of SQLite (an I/O error, a file that could not be opened) on
// the file at `path`, told by the error of the system's call that failed (`systemError`, as
// failedSystemError gives it): the file out of reach (3040, the network folder gone) for the
// errors of a share that did not answer (claim::isNetworkError), and wherever the path can't be
// looked at now; the permission text (3051) for EACCES, EPERM and EROFS; the missing-file text
// (3024) for ENOENT where no file is at the path. Any other is SQLite's text of the result code
// (3146): a message that a later step has reset ("not an error") is never given as a reason.
// A share's error that the file layer took at a read which failed again at a place whose read
// failed before, while the share answered a read elsewhere (failedCallReadUnreadablePart), is a
// part of the file that the disk under the share may no longer read (3044), not the network.
DbError ioFailure(int resultCode, int systemError, const QString& path);

// The error of the system's call behind the last failure on this thread: the one the file layer
// took at the failed call, else the one SQLite kept for `handle` (which may be null).
int failedSystemError(sqlite3* handle);

// A prepared statement borrowed from the connection's cache for one use: bind, step,
// read, and on destruction reset at once, so that no read stays open between calls.
class Statement {
  public:
    // A statement prepared for the SQL console is checked by the console's authorizer and
    // is not taken from the cache. It is stopped (3059) when it runs longer than the busy
    // timeout, since its read lock keeps other workstations from saving.
    Statement(Connection& connection, const QString& sql, bool console = false);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const SqlValue& value);  // index from 1
    void bindAll(const QList<SqlValue>& values, int first = 1);
    int parameterCount() const;

    // Steps to the next row; false at the end. Locks held by other connections are waited
    // for (busy timeout) and a write that SQLite refused to wait for is tried again.
    bool step();
    // Steps through the whole statement and gives the rows it changed.
    int run();
    // Resets the statement and clears its bindings for another run.
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    QString columnDeclaredType(int index) const;  // empty for an expression
    QString columnTable(int index) const;         // the table a column comes from, or empty
    QString columnOrigin(int index) const;        // the column's name in that table
    SqlValue column(int index) const;

    sqlite3_stmt* handle() const { return stmt_; }

  private:
    Connection& connection_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;
    bool started_ = false;
    // The rows a statement in a transaction of its own changed, when the commit that ended it
    // reported an error although it is in the file; -1 otherwise.
    int savedRows_ = -1;
    bool console_ = false;
    qint64 deadline_ = 0;  // of a console statement, on the monotonic clock
};

// The open SQLite connection behind a Database, shared with its recordsets and table
// definitions so that they notice when it is closed.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(sqlite3* handle, const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Raises 3420 once closed, and while the handle waits to be opened again (see
    // setReopen) the error that keeps it from opening.
    sqlite3* handle() const;
    // The handle for a call of SQLite's own made outside a statement: one that waits to be
    // opened again (see setReopen) is opened first, as a statement's start opens it, and what
    // keeps it from opening is raised as a statement raises it.
    sqlite3* usableHandle();
    bool isOpen() const { return handle_ != nullptr || moved_; }
    QString path() const { return path_; }
    // Tells the files that connections had open apart over the program's run: a new
    // connection never has the number of an earlier one, also when it takes the earlier
    // one's place in memory, and a connection that opens the file at its path again after
    // it was replaced gets a new number.
    quint64 serial() const { return serial_; }
    void close();

    // A file deleted, renamed or replaced under the connection (a restore, a rename, rm):
    // the next statement that begins a transaction, and every commit, notices it and raises
    // 3043. Nothing more is read from or written to the old file; statements raise until a
    // file is at the path again, which the connection then opens with `reopen` (given by
    // the database that opened it; without one it stays failed). A file that can't be
    // reached (a network folder gone for a moment) raises 3040 instead; a handle on which
    // a read or write failed that way is not used again either, nor one whose release of its
    // last lock the share lost (SQLite goes on as if released). It is replaced as soon as
    // its transaction and its statements are over (the commit or the statement in a
    // transaction of its own that failed, or the rollback after it), not at its next use,
    // and its locks are gone before the new handle asks for any (file/system_handle.h): a
    // workstation that met a drop and then stays idle keeps nobody out of the file. Where
    // the file can't be reached yet, the next statement opens it.
    void setReopen(std::function<sqlite3*(const QString& path)> reopen);
    void checkFileIdentity();
    // Hands over the SQLite handle, leaving the connection closed.
    sqlite3* release();

    // Runs one statement of plain SQLite text with bound values; the rows it changed.
    int exec(const QString& sql, const QList<SqlValue>& values = {});
    // The first column of the first row, NULL when there is none.
    SqlValue scalar(const QString& sql, const QList<SqlValue>& values = {});

    // Transactions: the outermost level is BEGIN IMMEDIATE, inner levels are savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }

    // Shared reads (see SharedRead): while one is held, statements that only read run in one
    // read transaction, begun by the first of them, so that they take one lock and read the
    // file's state once. A statement that writes, a BeginTrans and a prompt end it first;
    // the next read begins another.
    void holdSharedRead();
    void releaseSharedRead();
    void pauseSharedRead();
    // True once the engine failed the open transaction (disk full, I/O error) or rolled it
    // back by itself: every statement then raises until rollback() ends it, so that nothing
    // of it is committed and no later statement commits on its own.
    bool transactionFailed() const { return failed_; }
    // Called with the result code of a failed step.
    void noteFailure(int resultCode);

    // Stops the connection for good, from any thread: the statement running now, a wait
    // for a lock and every later statement end with 3059. The caller makes sure that the
    // connection is not closed meanwhile.
    void interrupt();

    // The row id of the last insert, also of one made on the handle that was replaced, until
    // the new handle inserts.
    qint64 lastInsertRowid() const;

    // Raises the DbError that matches an SQLite result code and the connection's message. An
    // I/O error or a file that could not be opened is told as ioFailure tells it; a lock
    // refused while a lock of this workstation's own is kept because the share did not let go
    // of it, as the file out of reach (3040), never as another workstation's.
    [[noreturn]] void raise(int resultCode) const;

    // Counts schema changes made through this connection, so that cached descriptions of
    // tables and statements can tell that they are stale.
    quint64 schemaGeneration() const { return schemaGeneration_; }
    void schemaChanged();

    // The version of the file's definitions: its schema version (PRAGMA schema_version)
    // together with the change counter of this layer's side tables, so that a changed
    // AllowZeroLength flag or default text is seen like a schema change. It is read again
    // only when the file has changed since it was last read (SQLite's data version, which moves
    // with every commit, this connection's own included, and is known without reading the file),
    // after a schema change through this connection and after a rollback, or when `reread`.
    qint64 schemaVersion(bool reread = false);
    // SQLite's data version of the file: it moves with every commit that this connection has
    // seen (its own, and another connection's once a statement here began after it), and is
    // known without reading the file.
    int dataVersion() const;

    // Table definitions and the list of table names read by this connection, valid while
    // the schema version is the one they were read under.
    std::shared_ptr<const TableModel> cachedModel(const QString& key, qint64 schemaVersion) const;
    void storeModel(const QString& key, qint64 schemaVersion,
                    std::shared_ptr<const TableModel> model);
    std::shared_ptr<const QStringList> cachedTableNames(qint64 schemaVersion) const;
    void storeTableNames(qint64 schemaVersion, std::shared_ptr<const QStringList> names);

    // The statement cache.
    sqlite3_stmt* takeStatement(const QString& sql, bool& cached, bool console = false);
    void returnStatement(const QString& sql, sqlite3_stmt* stmt, bool cached);

    // The busy timeout in milliseconds of this connection, and the one every new connection
    // takes (10 s unless a test sets another).
    int timeout() const { return timeout_; }
    // True the first time it is asked on this connection (see ParallelRead).
    bool firstParallelRead() { return std::exchange(firstParallelRead_, false); }
    void setTimeout(int milliseconds) { timeout_ = milliseconds; }
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);

  private:
    // What is at the connection's path now, compared with the file it opened.
    enum class FileAtPath { Same, Other, Missing, Unreachable };
    FileAtPath fileAtPath() const;
    void noteFileIdentity();
    [[noreturn]] void raiseMoved() const;
    int endOfFailedCommit();  // a CommitEnd (file/page_prefetch.h)
    [[noreturn]] void raiseSaveOutcomeUnknown() const;
    // A handle of this process on the file is kept with a lock that the share did not let go
    // of (file/system_handle.h).
    bool lockKeptByShare() const;
    void closeHandle();
    void clearCache();
    void forgetSchema();
    void joinSharedRead(sqlite3_stmt* stmt);
    qint64 readDefinitionsVersion();

    sqlite3* handle_ = nullptr;
    QString path_;
    quint64 serial_;
    int depth_ = 0;
    std::atomic<bool> interrupted_{false};
    int sharedReads_ = 0;          // SharedRead objects alive
    bool sharedReadOpen_ = false;  // the read transaction they share is open
    bool beginningSharedRead_ = false;
    bool failed_ = false;
    int lastFailure_ = 0;  // the extended result code of the last failed step
    // The handle is not to be used again (its file was replaced, or a read or write on it
    // failed for want of the file); the next statement outside a transaction replaces it.
    bool moved_ = false;
    std::function<sqlite3*(const QString&)> reopen_;
    void reopenMoved();
    // A read or write on the handle failed for want of the file, or the share lost the release
    // of its last lock (noteLockLeft): it is replaced as soon as no transaction or statement of
    // it is open, by replaceAfterDrop.
    bool dropped_ = false;
    void noteLockLeft();
    void replaceAfterDrop() noexcept;
    qint64 insertedBeforeReplacing_ = 0;  // the last insert's row id on the handle replaced
    // The device and inode of the file the handle opened, when they could be read.
    bool identityKnown_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    int statementsInUse_ = 0;
    int timeout_ = 10000;
    qint64 busySince_ = 0;        // milliseconds of the monotonic clock when the wait began
    bool keepWaitStart_ = false;  // a step's waits all count from the step's start
    qint64 lastCommit_ = 0;
    bool firstParallelRead_ = true;
    qint64 runStart_ = 0;        // when the run of transactions begun right after commits began
    WriteTurn turn_;             // held from the outermost begin to its commit or rollback
    qint64 changesAtBegin_ = 0;  // rows changed by the connection before the outermost begin
    qint64 lastAttemptEnd_ = 0;  // microseconds of the monotonic clock when the busy handler
                                 // last let SQLite try the lock again
    qint64 attemptCost_ = 0;     // what one such attempt took, in microseconds
    friend int waitForLock(void* connection, int attempt);
    friend class Statement;
    quint64 schemaGeneration_ = 0;
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
        quint64 lastUse = 0;
    };
    QHash<QString, CachedStatement> cache_;
    QHash<QString, std::shared_ptr<const TableModel>> models_;
    std::shared_ptr<const QStringList> tableNames_;
    qint64 modelsSchemaVersion_ = -1;
    qint64 schemaVersion_ = -1;     // -1 until read
    qint64 counterMissingAt_ = -1;  // the schema version under which the counter was missing
    int schemaDataVersion_ = 0;     // the data version when it was read
    quint64 useCounter_ = 0;
};

// Quotes a name for SQLite ("name", inner quotes doubled).
QString quoteName(const QString& name);
// Quotes a text for SQLite ('text', inner quotes doubled).
QString quoteText(const QString& text);
// Names of tables, columns and indexes compare without regard to case, letter by letter.
bool sameName(const QString& a, const QString& b);

}  // namespace db
