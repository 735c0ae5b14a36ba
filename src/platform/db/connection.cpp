#include "platform/db/connection.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>

#include "platform/claim/share_error.h"
#include "platform/db/base/db_error.h"
#include "platform/db/file/backup_marker.h"
#include "platform/db/file/page_prefetch.h"
#include "platform/db/file/system_handle.h"
#include "platform/db/schema_store.h"

namespace db {

namespace {

constexpr int kCacheCapacity = 256;
// How long one connection's transactions, begun one right after the other, hold the file
// before it pauses for waiting workstations, and the pause (longer than their slowest
// poll, see waitForLock).
constexpr qint64 kRunBeforePauseMilliseconds = 50;
constexpr unsigned long kFairnessPauseMicroseconds = 2500;
// The busy handler's pauses between attempts at a lock: the upper bound of the first ones,
// and of all of them (below the fairness pause).
constexpr qint64 kShortestPauseMicroseconds = 300;
constexpr qint64 kLongestPauseMicroseconds = 2000;
// The start of a step's waits before the step has waited (no time reads as negative).
constexpr qint64 kNoWaitYet = -1;
// How often a transaction about to begin looks whether the lock of this workstation's own
// that the share kept is gone.
constexpr unsigned long kKeptLockPollMilliseconds = 5;

int& busyTimeoutSetting() {
    static int milliseconds = 10000;
    return milliseconds;
}

const QElapsedTimer& monotonicClock() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

qint64 monotonicMilliseconds() {
    return monotonicClock().elapsed();
}

qint64 monotonicMicroseconds() {
    return monotonicClock().nsecsElapsed() / 1000;
}

QString messageOf(sqlite3* handle) {
    return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
}

// The name after a fixed beginning of an SQLite message ("no such table: x").
QString nameAfter(const QString& message, const QString& start) {
    QString name = message.mid(start.size()).trimmed();
    // "main.t" names the schema as well.
    if (name.startsWith(QLatin1String("main.")))
        name = name.mid(5);
    return name;
}

// The SQL console's rules: the administrator may read and change the program's tables but
// not attach other files, change the connection's settings, hold a transaction open or
// touch this layer's side tables and triggers.
int consoleAuthorizer(void*, int action, const char* first, const char* second, const char*,
                      const char*) {
    auto ours = [](const char* name) {
        const QString n = QString::fromUtf8(name);
        return n.startsWith(QLatin1String("vesk_"), Qt::CaseInsensitive) ||
               n.contains(QLatin1String(".jet_text_length_"), Qt::CaseInsensitive) ||
               n.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0;
    };
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
            return SQLITE_DENY;
        case SQLITE_PRAGMA: {
            // Only pragmas that read, asked without a value.
            static const QStringList reading = {
                QStringLiteral("table_info"),     QStringLiteral("table_xinfo"),
                QStringLiteral("index_list"),     QStringLiteral("index_info"),
                QStringLiteral("index_xinfo"),    QStringLiteral("integrity_check"),
                QStringLiteral("quick_check"),    QStringLiteral("foreign_key_list"),
                QStringLiteral("page_count"),     QStringLiteral("freelist_count"),
                QStringLiteral("page_size"),      QStringLiteral("encoding"),
                QStringLiteral("user_version"),   QStringLiteral("application_id"),
                QStringLiteral("schema_version"), QStringLiteral("journal_mode"),
                QStringLiteral("collation_list"), QStringLiteral("function_list"),
                QStringLiteral("compile_options")};
            const QString name = QString::fromUtf8(first).toLower();
            const bool readsOnly =
                !second || name == QLatin1String("table_info") ||
                name.startsWith(QLatin1String("index_")) || name == QLatin1String("table_xinfo") ||
                name == QLatin1String("integrity_check") || name == QLatin1String("quick_check") ||
                name == QLatin1String("foreign_key_list");
            return readsOnly && reading.contains(name) ? SQLITE_OK : SQLITE_DENY;
        }
        case SQLITE_FUNCTION:
            return QString::fromUtf8(second).compare(QLatin1String("load_extension"),
                                                     Qt::CaseInsensitive) == 0
                       ? SQLITE_DENY
                       : SQLITE_OK;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_DROP_TABLE:
        case SQLITE_ALTER_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_INDEX:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_DROP_TRIGGER:
            // The table is the first or the second argument, depending on the action.
            return ours(first) || ours(second) ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

}  // namespace

QString quoteName(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString quoteText(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// --- Statement -------------------------------------------------------------------------

// Stops a console statement past its deadline.
int consoleDeadlinePassed(void* deadline) {
    return monotonicMilliseconds() > *static_cast<const qint64*>(deadline) ? 1 : 0;
}

Statement::Statement(Connection& connection, const QString& sql, bool console)
    : connection_(connection), sql_(sql), console_(console) {
    stmt_ = connection_.takeStatement(sql, cached_, console);
    if (console_) {
        deadline_ = monotonicMilliseconds() + connection_.timeout();
        sqlite3_progress_handler(connection_.handle(), 1000, consoleDeadlinePassed, &deadline_);
    }
}

Statement::~Statement() {
    connection_.returnStatement(sql_, stmt_, cached_);
    if (console_ && connection_.handle_)
        sqlite3_progress_handler(connection_.handle_, 0, nullptr, nullptr);
    connection_.noteLockLeft();
    connection_.replaceAfterDrop();
}

void Statement::bind(int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    switch (value.kind) {
        case SqlValue::Kind::Null:
            rc = sqlite3_bind_null(stmt_, index);
            break;
        case SqlValue::Kind::Integer:
            rc = sqlite3_bind_int64(stmt_, index, value.integer);
            break;
        case SqlValue::Kind::Real:
            rc = sqlite3_bind_double(stmt_, index, value.real);
            break;
        case SqlValue::Kind::Text: {
            const QByteArray utf8 = value.text.toUtf8();
            rc = sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
    }
    if (rc != SQLITE_OK)
        connection_.raise(rc);
}

void Statement::bindAll(const QList<SqlValue>& values, int first) {
    for (int i = 0; i < values.size(); ++i)
        bind(first + i, values.at(i));
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

namespace {

std::atomic<quint64> statementsRun{0};
std::atomic<quint64> ownTransactionsRun{0};
// Commits saved before the network dropped, not yet told (takeCommitSavedBeforeDrop).
std::atomic<int> commitsSavedBeforeDrop{0};

// The rows that the statement which a step of this thread runs in a transaction of its own
// changes itself, counted as SQLite changes them: when the commit that ends the statement
// reports an error, SQLite counts no rows, also where the statement is in the file all the
// same (Connection::endOfFailedCommit). A row that a trigger changes is not the statement's
// own, as in SQLite's count.
struct DirectChanges {
    bool counting = false;
    qint64 written = 0;  // inserted or updated
    qint64 deleted = 0;
};
thread_local DirectChanges directChanges;

void countDirectChange(void*, sqlite3* handle, int op, const char*, const char*, sqlite3_int64,
                       sqlite3_int64) {
    if (!directChanges.counting || sqlite3_preupdate_depth(handle) != 0)
        return;
    ++(op == SQLITE_DELETE ? directChanges.deleted : directChanges.written);
}

// SQLite's count of the rows a statement changed: those inserted or updated, or for a DELETE
// those deleted. A row that an INSERT or UPDATE OR REPLACE deletes to make room is announced
// as deleted, but not counted.
int rowsChanged(const DirectChanges& changes) {
    return static_cast<int>(changes.written > 0 ? changes.written : changes.deleted);
}

// True for CREATE, DROP and ALTER statements.
bool changesSchema(const char* sql) {
    if (!sql)
        return false;
    while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n')
        ++sql;
    for (const char* word : {"CREATE", "DROP", "ALTER"}) {
        if (sqlite3_strnicmp(sql, word, static_cast<int>(std::strlen(word))) == 0)
            return true;
    }
    return false;
}

}  // namespace

StatementCounts statementCounts() {
    return {statementsRun.load(std::memory_order_relaxed),
            ownTransactionsRun.load(std::memory_order_relaxed)};
}

bool Statement::step() {
    bool ownTransaction = false;
    savedRows_ = -1;
    if (!started_) {
        if (connection_.sharedReads_ > 0)
            connection_.joinSharedRead(stmt_);
        statementsRun.fetch_add(1, std::memory_order_relaxed);
        // A statement that begins a transaction first makes sure the file is still the one
        // opened.
        if (sqlite3_get_autocommit(connection_.handle())) {
            ownTransaction = true;
            ownTransactionsRun.fetch_add(1, std::memory_order_relaxed);
            connection_.checkFileIdentity();
        }
        // The definitions read by this connection are forgotten before any statement of
        // its own changes the schema, whichever path ran it.
        if (!sqlite3_stmt_readonly(stmt_) && changesSchema(sqlite3_sql(stmt_)))
            connection_.forgetSchema();
    }
    // However often the step is tried again, the wait for a lock is bounded by the busy
    // timeout in total, counted from the step's first wait (the clock is read only then:
    // a step that waits for nothing, every row of a read, reads no clock).
    connection_.busySince_ = kNoWaitYet;
    connection_.keepWaitStart_ = true;
    const bool writesOnItsOwn = ownTransaction && !sqlite3_stmt_readonly(stmt_);
    const DirectChanges outer = directChanges;
    if (writesOnItsOwn)
        directChanges = DirectChanges{true, 0, 0};
    const auto stopCounting = qScopeGuard([outer] { directChanges = outer; });
    for (;;) {
        if (connection_.interrupted_.load()) {
            connection_.keepWaitStart_ = false;
            throw DbError(kErrCanceled);
        }
        // A failure of this step is told by the error of its own failed call.
        forgetFailedCallError();
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            started_ = true;
            connection_.keepWaitStart_ = false;
            return true;
        }
        if (rc == SQLITE_DONE) {
            connection_.keepWaitStart_ = false;
            return false;
        }
        const int primary = rc & 0xFF;
        // SQLite gives up at once instead of waiting where waiting could dead-lock two
        // connections; outside a transaction nothing has been written yet, so the
        // statement simply runs again until the busy timeout has passed.
        if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && !started_ &&
            sqlite3_get_autocommit(connection_.handle())) {
            const qint64 now = monotonicMilliseconds();
            if (connection_.busySince_ == kNoWaitYet)
                connection_.busySince_ = now;
            const qint64 left = connection_.timeout() - (now - connection_.busySince_);
            if (left > 0) {
                sqlite3_reset(stmt_);
                if (writesOnItsOwn)
                    directChanges = DirectChanges{true, 0, 0};
                QThread::msleep(std::min<qint64>(20, left));
                continue;
            }
        }
        sqlite3_reset(stmt_);
        connection_.keepWaitStart_ = false;
        connection_.noteFailure(rc);
        // A statement that wrote in a transaction of its own has committed it.
        if (writesOnItsOwn) {
            switch (connection_.endOfFailedCommit()) {
                case kCommitSavedBeforeDrop:
                    savedRows_ = rowsChanged(directChanges);
                    return false;
                case kCommitOutcomeUnknown:
                    connection_.raiseSaveOutcomeUnknown();
                case kCommitFailed:
                    break;
            }
        }
        connection_.raise(rc);
    }
}

int Statement::run() {
    sqlite3* handle = connection_.handle();
    const sqlite3_int64 before = sqlite3_total_changes64(handle);
    while (step()) {
    }
    if (savedRows_ >= 0)
        return savedRows_;
    // Statements that change rows report them in sqlite3_changes; the difference of the
    // totals leaves out rows changed by our own triggers, which only raise errors.
    const sqlite3_int64 after = sqlite3_total_changes64(handle);
    return after > before ? static_cast<int>(sqlite3_changes64(handle)) : 0;
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    started_ = false;
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int index) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

QString Statement::columnDeclaredType(int index) const {
    return QString::fromUtf8(sqlite3_column_decltype(stmt_, index));
}

QString Statement::columnTable(int index) const {
    return QString::fromUtf8(sqlite3_column_table_name(stmt_, index));
}

QString Statement::columnOrigin(int index) const {
    return QString::fromUtf8(sqlite3_column_origin_name(stmt_, index));
}

SqlValue Statement::column(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_INTEGER:
            return SqlValue::fromInteger(sqlite3_column_int64(stmt_, index));
        case SQLITE_FLOAT:
            return SqlValue::fromReal(sqlite3_column_double(stmt_, index));
        case SQLITE_NULL:
            return SqlValue::null();
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
            const int bytes = sqlite3_column_bytes(stmt_, index);
            return SqlValue::fromText(QString::fromUtf8(text, bytes));
        }
    }
}

// --- Connection ------------------------------------------------------------------------

namespace {

quint64 nextSerial() {
    static std::atomic<quint64> last{0};
    return ++last;
}

}  // namespace

Connection::Connection(sqlite3* handle, const QString& path)
    : handle_(handle),
      path_(path),
      serial_(nextSerial()),
      timeout_(busyTimeoutSetting()),
      turn_(path) {
    sqlite3_busy_handler(handle_, waitForLock, this);
    // Stays with the handle when another connection takes it over (a handle opened again).
    sqlite3_preupdate_hook(handle_, countDirectChange, nullptr);
    noteFileIdentity();
}

// A writer that commits and begins again at once leaves the lock free only for moments;
// SQLite's own handler, which backs off to 100 ms between attempts, would let a waiting
// workstation starve. Short pauses of varying length find those moments. They grow with
// the time already waited (the end of a long wait, a long transaction, met a little late
// costs little) and with what one attempt costs: on a network share an attempt is several
// round trips, each of which also slows the holder, and pausing as long as it takes halves
// them. They stay below the pause of a connection that has run transactions one after
// another (see begin), so that a waiting workstation meets the lock free then.
// Writers that begin a transaction wait for their turn first and seldom come here.
int waitForLock(void* connection, int attempt) {
    auto* c = static_cast<Connection*>(connection);
    const qint64 nowMicroseconds = monotonicMicroseconds();
    const qint64 now = nowMicroseconds / 1000;
    if (c->busySince_ == kNoWaitYet || (attempt == 0 && !c->keepWaitStart_))
        c->busySince_ = now;
    if (c->interrupted_.load())
        return 0;
    if (now - c->busySince_ >= c->timeout_) {
        if (!backupRunning(c->path_))
            return 0;
        // While a backup holds the file the wait counts again from now, so that the
        // timeout is whole for the other workstations once the backup ends.
        c->busySince_ = now;
    }
    // The attempt just failed took from the end of the last pause to now; the first of a
    // wait goes by the last one measured.
    if (attempt > 0)
        c->attemptCost_ = nowMicroseconds - c->lastAttemptEnd_;
    const qint64 upper = std::min(
        kLongestPauseMicroseconds,
        std::max({kShortestPauseMicroseconds, (now - c->busySince_) * 1000 / 8, c->attemptCost_}));
    // Between half of it and all of it, so that workstations waiting together don't ask
    // together.
    const qint64 pause =
        upper / 2 + QRandomGenerator::global()->bounded(static_cast<quint32>(upper / 2 + 1));
    QThread::usleep(static_cast<unsigned long>(pause));
    c->lastAttemptEnd_ = monotonicMicroseconds();
    return 1;
}

Connection::~Connection() {
    close();
}

void Connection::setReopen(std::function<sqlite3*(const QString& path)> reopen) {
    reopen_ = std::move(reopen);
}

void Connection::noteFileIdentity() {
    struct stat file {};
    identityKnown_ = ::stat(QFile::encodeName(path_).constData(), &file) == 0;
    device_ = identityKnown_ ? quint64(file.st_dev) : 0;
    inode_ = identityKnown_ ? quint64(file.st_ino) : 0;
}

Connection::FileAtPath Connection::fileAtPath() const {
    struct stat file {};
    if (::stat(QFile::encodeName(path_).constData(), &file) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileAtPath::Missing : FileAtPath::Unreachable;
    return identityKnown_ && quint64(file.st_dev) == device_ && quint64(file.st_ino) == inode_
               ? FileAtPath::Same
               : FileAtPath::Other;
}

// The file at the path is another one or none: it was replaced, renamed or deleted. The
// same file (the handle was given up after a failed read or write) or none that can be
// looked at: it could not be reached.
void Connection::raiseMoved() const {
    const FileAtPath file = fileAtPath();
    if (file == FileAtPath::Other || file == FileAtPath::Missing)
        throw DbError(kErrFileMoved, jetErrorText(kErrFileMoved, path_));
    throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path_));
}

void Connection::checkFileIdentity() {
    if (!moved_) {
        int moved = 0;
        // The file layer hands the writes it gathered on first: a failure fails the
        // transaction here.
        forgetFailedCallError();
        if (const int rc = sqlite3_file_control(handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
            rc != SQLITE_OK) {
            noteFailure(rc);
            raise(rc);
        }
        if (!moved)
            return;
        // SQLite also answers "moved" when the path can't be looked at (a network folder that
        // is gone for a moment): only a path without a file or with another one is a move.
        switch (fileAtPath()) {
            case FileAtPath::Same:
                return;
            case FileAtPath::Unreachable:
                if (depth_ > 0)
                    failed_ = true;
                throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path_));
            case FileAtPath::Other:
            case FileAtPath::Missing:
                break;
        }
        moved_ = true;
    }
    if (depth_ > 0)
        failed_ = true;
    raiseMoved();
}

// Opens the file that is at the path again, once the old handle's transaction is over and
// no statement of it is running. The old handle is closed first: after a failed write SQLite
// may still hold its lock in this process, which would refuse the new handle's first read;
// closing it also ends what it had begun, and a journal left behind is rolled back by the new
// handle. Until a handle is open again every statement tries anew.
void Connection::reopenMoved() {
    if (depth_ > 0 || statementsInUse_ > 0 || !reopen_)
        raiseMoved();
    if (handle_) {
        if (const qint64 inserted = sqlite3_last_insert_rowid(handle_); inserted != 0)
            insertedBeforeReplacing_ = inserted;
    }
    closeHandle();
    dropped_ = false;
    const FileAtPath file = fileAtPath();
    if (file == FileAtPath::Missing || file == FileAtPath::Unreachable)
        raiseMoved();
    handle_ = reopen_(path_);
    sqlite3_busy_handler(handle_, waitForLock, this);
    moved_ = false;
    noteFileIdentity();
    // Another file: what was kept of the old one under this connection's number goes.
    serial_ = nextSerial();
    schemaChanged();
}

// After a read or write that failed for want of the file the handle is replaced at once,
// once its transaction and statements are over: closing it ends its locks, which SQLite
// could not give up while the share did not answer. A file that can't be opened yet (the
// share still down) is opened by the next statement.
void Connection::replaceAfterDrop() noexcept {
    if (!dropped_ || !moved_ || !handle_ || depth_ > 0 || statementsInUse_ > 0)
        return;
    try {
        reopenMoved();
    } catch (...) {
        // Not open yet: the next statement tries again.
    }
}

sqlite3* Connection::release() {
    pauseSharedRead();
    clearCache();
    forgetSchema();
    sqlite3* handle = handle_;
    if (handle)
        sqlite3_busy_handler(handle, nullptr, nullptr);
    handle_ = nullptr;
    depth_ = 0;
    turn_.release();
    sharedReadOpen_ = false;
    return handle;
}

sqlite3* Connection::handle() const {
    if (!handle_) {
        if (moved_)
            raiseMoved();
        throw DbError(kErrObjectClosed);
    }
    return handle_;
}

sqlite3* Connection::usableHandle() {
    if (moved_)
        reopenMoved();
    return handle();
}

void Connection::close() {
    closeHandle();
    moved_ = false;
    dropped_ = false;
    insertedBeforeReplacing_ = 0;
}

void Connection::closeHandle() {
    if (!handle_)
        return;
    clearCache();
    forgetSchema();
    if (!sqlite3_get_autocommit(handle_))
        sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle_);
    turn_.release();
    handle_ = nullptr;
    depth_ = 0;
    sharedReadOpen_ = false;
    failed_ = false;
}

int Connection::exec(const QString& sql, const QList<SqlValue>& values) {
    Statement statement(*this, sql);
    statement.bindAll(values);
    return statement.run();
}

SqlValue Connection::scalar(const QString& sql, const QList<SqlValue>& values) {
    Statement statement(*this, sql);
    statement.bindAll(values);
    if (!statement.step())
        return SqlValue::null();
    return statement.column(0);
}

qint64 Connection::lastInsertRowid() const {
    if (!handle_ && !moved_)
        handle();  // raises that the connection is closed
    const qint64 inserted = handle_ ? sqlite3_last_insert_rowid(handle_) : 0;
    return inserted != 0 ? inserted : insertedBeforeReplacing_;
}

void Connection::begin() {
    if (depth_ == 0) {
        // A connection that begins again right after its own commit leaves the lock free only
        // for moments, which workstations waiting for it hardly ever meet. Single bookings
        // go on at once; a run of them that has held the file for a while pauses for longer
        // than a waiting workstation's slowest poll, so that it gets its turn.
        const qint64 now = monotonicMilliseconds();
        if (lastCommit_ > 0 && now - lastCommit_ < 2) {
            if (runStart_ == 0) {
                runStart_ = lastCommit_;
            } else if (now - runStart_ >= kRunBeforePauseMilliseconds) {
                QThread::usleep(kFairnessPauseMicroseconds);
                runStart_ = 0;
            }
        } else {
            runStart_ = 0;
        }
        pauseSharedRead();
        // Writers queue for their turn rather than asking for SQLite's lock again and again;
        // the turn's wait counts towards the busy timeout, and the lock is then taken within
        // what is left of it (seldom waited for: the one before has committed). A lock of this
        // workstation's own that the share keeps refuses this connection's write lock until
        // the handles on the file are renewed (file/system_handle.h): the connection waits for
        // that outside the queue, also where it was given the turn meanwhile, so that the other
        // workstations in the queue are not held up by its wait.
        qint64 waitStart = monotonicMilliseconds();
        const auto waited = [&] { return monotonicMilliseconds() - waitStart; };
        bool turn = false;
        for (;;) {
            while (lockKeptByShare()) {
                if (interrupted_.load())
                    throw DbError(kErrCanceled);
                if (waited() >= timeout_)
                    throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path_));
                QThread::msleep(kKeptLockPollMilliseconds);
            }
            turn = turn_.take(static_cast<int>(std::max<qint64>(0, timeout_ - waited())),
                              interrupted_);
            if (!lockKeptByShare())
                break;
            turn_.release();
        }
        // A backup holds the file longer than the timeout: the wait for the turn goes on
        // while it runs, and the timeout counts again from its end, as in waitForLock.
        bool backupSeen = false;
        while (!turn && !interrupted_.load() && monotonicMilliseconds() - waitStart >= timeout_ &&
               backupRunning(path_)) {
            backupSeen = true;
            waitStart = monotonicMilliseconds();
            turn = turn_.take(timeout_, interrupted_);
        }
        if (backupSeen)
            waitStart = monotonicMilliseconds();
        const int fullTimeout = timeout_;
        const auto restoreTimeout = qScopeGuard([this, fullTimeout] { timeout_ = fullTimeout; });
        timeout_ = static_cast<int>(
            std::max<qint64>(0, fullTimeout - (monotonicMilliseconds() - waitStart)));
        try {
            exec(QStringLiteral("BEGIN IMMEDIATE"));
            changesAtBegin_ = sqlite3_total_changes64(handle_);
        } catch (const DbError& error) {
            turn_.release();
            if (error.isLocked())
                throw DbError(kErrLocked);
            throw;
        }
    } else {
        exec(QStringLiteral("SAVEPOINT jet_level_%1").arg(depth_));
    }
    ++depth_;
}

void Connection::interrupt() {
    interrupted_.store(true);
    if (handle_)
        sqlite3_interrupt(handle_);
}

void Connection::noteFailure(int resultCode) {
    lastFailure_ = resultCode;
    if (!handle_)
        return;
    const int primary = resultCode & 0xFF;
    // After a read or write that failed (a network folder gone for a moment) SQLite may keep
    // the lock of the failed write in this process, and would read on from what it left in
    // the file: a handle that can be opened again is not used again, and is replaced as soon
    // as its transaction and statements are over (replaceAfterDrop).
    if (primary == SQLITE_IOERR && reopen_) {
        moved_ = true;
        dropped_ = true;
    }
    if (depth_ == 0)
        return;
    if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_NOMEM ||
        primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || sqlite3_get_autocommit(handle_))
        failed_ = true;
}

// SQLite gives its last lock on the file up, at the end of a statement or of a commit, without
// looking at the answer: where the share lost that release (it dropped just then), it may keep
// the lock and hold the other workstations' saves out with it. The handle is replaced as after
// a failed read or write: closing it ends the lock, at the latest once the share answers.
// A release lost while the handle's transaction is open (SQLite gives its read lock up between
// its attempts to begin one) is asked after once the transaction is over: replacing the handle
// in between would end the transaction that the caller goes on with.
void Connection::noteLockLeft() {
    if (!handle_ || !reopen_ || dropped_ || !sqlite3_get_autocommit(handle_))
        return;
    int left = 0;
    if (sqlite3_file_control(handle_, "main", kLockLeftControl, &left) == SQLITE_OK && left) {
        moved_ = true;
        dropped_ = true;
    }
}

void Connection::commit() {
    if (depth_ == 0)
        throw DbError(kErrInvalidOperation, QStringLiteral("CommitTrans without BeginTrans."));
    if (failed_)
        throw DbError(kErrTransactionFailed);
    if (depth_ == 1)
        checkFileIdentity();
    if (depth_ == 1) {
        // A commit made in turn that changed rows leaves a new mark in the file's first
        // page and, once it is in the file for good, the record of the pages it wrote,
        // from which the other workstations know what they must read again (file/page_prefetch.h).
        bool recorded = turn_.held() && sqlite3_total_changes64(handle()) != changesAtBegin_;
        if (recorded)
            exec(QStringLiteral("PRAGMA user_version = %1")
                     .arg(static_cast<qint32>(QRandomGenerator::global()->generate())));
        lastFailure_ = SQLITE_OK;
        try {
            exec(QStringLiteral("COMMIT"));
        } catch (const DbError&) {
            switch (endOfFailedCommit()) {
                case kCommitFailed:
                    throw;
                case kCommitOutcomeUnknown:
                    raiseSaveOutcomeUnknown();
                case kCommitSavedBeforeDrop:
                    break;
            }
            // The other workstations, finding no record, read what they kept again.
            failed_ = false;
            recorded = false;
        }
        if (recorded)
            sqlite3_file_control(handle_, "main", kRecordCommitControl, nullptr);
        lastCommit_ = monotonicMilliseconds();
        // A handle to be replaced gives the turn up once it is closed (closeHandle, called by
        // replaceAfterDrop below, before the file is opened again): a lock of its own that the
        // share keeps is known to this workstation's other connections by then, and one of them
        // that takes the turn next gives it up again at once (see begin).
        if (!dropped_)
            turn_.release();
    } else {
        exec(QStringLiteral("RELEASE jet_level_%1").arg(depth_ - 1));
    }
    --depth_;
    replaceAfterDrop();
    if (depth_ == 0)
        turn_.release();
}

// SQLite reports as the commit's result a failure to delete the journal (the commit point)
// and one to let go of the lock of a writer, which it does only once the journal is deleted.
// The file layer tells how such a commit ended: in the file for good (it left no journal),
// failed (the journal is there and takes it back), or unknown (the journal could not be
// looked for). One in the file is counted for the notice; the handle is opened again before
// its next use either way (noteFailure).
int Connection::endOfFailedCommit() {
    if ((lastFailure_ != SQLITE_IOERR_RDLOCK && lastFailure_ != SQLITE_IOERR_UNLOCK &&
         lastFailure_ != SQLITE_IOERR_DELETE && lastFailure_ != SQLITE_IOERR_DELETE_NOENT) ||
        !handle_ || !sqlite3_get_autocommit(handle_))
        return kCommitFailed;
    // The same lock errors come from taking a read lock whose temporary claim can't be given
    // up, before anything is written: only the file layer knows which release failed.
    int ended = kCommitFailed;
    if (sqlite3_file_control(handle_, "main", kCommitEndedControl, &ended) != SQLITE_OK)
        return kCommitFailed;
    if (ended == kCommitSavedBeforeDrop)
        commitsSavedBeforeDrop.fetch_add(1);
    return ended;
}

void Connection::raiseSaveOutcomeUnknown() const {
    throw DbError(kErrSaveOutcomeUnknown, jetErrorText(kErrSaveOutcomeUnknown, path_));
}

bool takeCommitSavedBeforeDrop() {
    return commitsSavedBeforeDrop.exchange(0) > 0;
}

void Connection::rollback() {
    if (depth_ == 0)
        throw DbError(kErrInvalidOperation, QStringLiteral("Rollback without BeginTrans."));
    --depth_;
    // What was read of the schema inside the transaction may be undone with it.
    forgetSchema();
    if (depth_ == 0) {
        failed_ = false;
        const auto releaseTurn = qScopeGuard([this] { turn_.release(); });
        // A failed statement may already have ended the transaction. On a handle that is to
        // be replaced (its file moved, or a read or write on it failed) SQLite ends it here
        // at once, so that its locks don't wait for the handle's next use.
        if (moved_) {
            if (handle_ && !sqlite3_get_autocommit(handle_))
                sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
            replaceAfterDrop();
        } else if (!sqlite3_get_autocommit(handle())) {
            exec(QStringLiteral("ROLLBACK"));
        }
    } else if (!failed_) {
        exec(QStringLiteral("ROLLBACK TO jet_level_%1").arg(depth_));
        exec(QStringLiteral("RELEASE jet_level_%1").arg(depth_));
    }
}

bool Connection::lockKeptByShare() const {
    int kept = 0;
    return handle_ && sqlite3_file_control(handle_, "main", kKeptLockControl, &kept) == SQLITE_OK &&
           kept != 0;
}

DbError ioFailure(int resultCode, int systemError, const QString& path) {
    if (claim::isNetworkError(systemError)) {
        // A read that the share failed again at the same place while it answered a read
        // elsewhere at once: the disk under it, not the network.
        if (failedCallReadUnreadablePart())
            return DbError(kErrUnreadablePart, jetErrorText(kErrUnreadablePart, path));
        return DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path));
    }
    switch (systemError) {
        case EACCES:
        case EPERM:
        case EROFS:
            return DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, path));
        default:
            break;
    }
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path));
        if (systemError == ENOENT)
            return DbError(kErrFileNotFound, jetErrorText(kErrFileNotFound, path));
    }
    return DbError(kErrGeneral, QString::fromUtf8(sqlite3_errstr(resultCode)));
}

int failedSystemError(sqlite3* handle) {
    if (const int error = failedCallError(); error != 0)
        return error;
    return handle ? sqlite3_system_errno(handle) : 0;
}

void Connection::raise(int resultCode) const {
    // A message that a step after the failure reset reads "not an error": the result code's
    // own text stands for it.
    const QString message = handle_ && sqlite3_errcode(handle_) != SQLITE_OK
                                ? messageOf(handle_)
                                : QString::fromUtf8(sqlite3_errstr(resultCode));
    const int primary = resultCode & 0xFF;
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            // A lock of this workstation's own that the share would not let go of refuses the
            // process's other connections too, until the share takes the release: the share is
            // what keeps the file, not another workstation.
            if (lockKeptByShare())
                throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path_));
            throw DbError(kErrCouldNotUpdateLocked);
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            // The error the file layer took at the failed call; SQLite's, where the failure
            // did not pass through it.
            throw ioFailure(resultCode, failedSystemError(handle_), path_);
        case SQLITE_NOTADB:
            throw DbError(kErrUnrecognizedFormat, jetErrorText(kErrUnrecognizedFormat, path_));
        case SQLITE_CORRUPT:
            // Jet reports a damaged file with the same number as a foreign one.
            throw DbError(kErrUnrecognizedFormat, jetErrorText(kErrUnrecognizedFormat, path_) +
                                                      QStringLiteral(" (") + message +
                                                      QLatin1Char(')'));
        case SQLITE_READONLY:
            // A journal is not begun for a file that SQLite can't find at its path.
            if (resultCode == SQLITE_READONLY_DBMOVED)
                raiseMoved();
            throw DbError(kErrReadOnly);
        case SQLITE_FULL:
            throw DbError(kErrDiskFull);
        case SQLITE_INTERRUPT:
            throw DbError(kErrCanceled);
        case SQLITE_AUTH:
            throw DbError(kErrNotAllowed, jetErrorText(kErrNotAllowed, message));
        case SQLITE_CONSTRAINT:
            switch (resultCode) {
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_PRIMARYKEY:
                case SQLITE_CONSTRAINT_ROWID:
                    throw DbError(kErrDuplicateKey);
                case SQLITE_CONSTRAINT_NOTNULL: {
                    QString column =
                        nameAfter(message, QStringLiteral("NOT NULL constraint failed:"));
                    column = column.mid(column.lastIndexOf(QLatin1Char('.')) + 1);
                    throw DbError(kErrRequired, jetErrorText(kErrRequired, column));
                }
                default:
                    break;
            }
            break;
        default:
            break;
    }
    // Our own triggers and functions name the engine's error.
    if (const int number = jetErrorNumberOf(message))
        throw DbError(number);
    static const QRegularExpression noTable(QStringLiteral("^no such table: "));
    if (message.contains(noTable))
        throw DbError(
            kErrNoSuchTable,
            jetErrorText(kErrNoSuchTable, nameAfter(message, QStringLiteral("no such table: "))));
    if (message.startsWith(QLatin1String("no such column: ")))
        throw DbError(kErrUnknownColumn, jetErrorText(kErrUnknownColumn, message));
    if (message.startsWith(QLatin1String("table ")) &&
        message.endsWith(QLatin1String(" already exists"))) {
        QString name = message.mid(6, message.size() - 6 - 15);
        throw DbError(kErrTableExists,
                      jetErrorText(kErrTableExists, name.remove(QLatin1Char('"'))));
    }
    if (message.startsWith(QLatin1String("index ")) &&
        message.endsWith(QLatin1String(" already exists")))
        throw DbError(kErrIndexExists, jetErrorText(kErrIndexExists, message));
    if (message.startsWith(QLatin1String("duplicate column name: ")))
        throw DbError(kErrDuplicateField,
                      jetErrorText(kErrDuplicateField,
                                   nameAfter(message, QStringLiteral("duplicate column name: "))));
    if (message.contains(QLatin1String("after drop column")) ||
        message.startsWith(QLatin1String("cannot drop ")))
        throw DbError(kErrFieldInIndex, jetErrorText(kErrFieldInIndex, message));
    throw DbError(kErrGeneral,
                  message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(resultCode)) : message);
}

void Connection::schemaChanged() {
    ++schemaGeneration_;
    forgetSchema();
}

void Connection::forgetSchema() {
    models_.clear();
    tableNames_.reset();
    schemaVersion_ = -1;
    counterMissingAt_ = -1;
}

int Connection::dataVersion() const {
    int version = 0;
    sqlite3_file_control(handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

qint64 Connection::schemaVersion(bool reread) {
    if (reread || schemaVersion_ < 0 || dataVersion() != schemaDataVersion_) {
        schemaVersion_ = readDefinitionsVersion();
        schemaDataVersion_ = dataVersion();
    }
    return schemaVersion_;
}

qint64 Connection::readDefinitionsVersion() {
    // SQLite's schema version in the high half, the side tables' change counter in the low
    // half, read in one statement. A file without the counter (made before it) is asked
    // for it again only when its schema has changed.
    const QString schemaOnly = QStringLiteral("PRAGMA schema_version");
    if (counterMissingAt_ >= 0) {
        const qint64 schema = scalar(schemaOnly).integer;
        if (schema == counterMissingAt_)
            return schema << 32;
    }
    try {
        Statement statement(*this, QStringLiteral("SELECT schema_version, (SELECT n FROM %1) FROM "
                                                  "pragma_schema_version")
                                       .arg(QLatin1String(schema_store::kChangesTable)));
        statement.step();
        counterMissingAt_ = -1;
        return (statement.column(0).integer << 32) | (statement.column(1).integer & 0xFFFFFFFF);
    } catch (const DbError& error) {
        if (error.number() != kErrNoSuchTable)
            throw;
    }
    counterMissingAt_ = scalar(schemaOnly).integer;
    return counterMissingAt_ << 32;
}

std::shared_ptr<const TableModel> Connection::cachedModel(const QString& key,
                                                          qint64 schemaVersion) const {
    if (schemaVersion != modelsSchemaVersion_)
        return nullptr;
    return models_.value(key);
}

void Connection::storeModel(const QString& key, qint64 schemaVersion,
                            std::shared_ptr<const TableModel> model) {
    if (schemaVersion != modelsSchemaVersion_) {
        models_.clear();
        tableNames_.reset();
        modelsSchemaVersion_ = schemaVersion;
    }
    models_.insert(key, std::move(model));
}

std::shared_ptr<const QStringList> Connection::cachedTableNames(qint64 schemaVersion) const {
    return schemaVersion == modelsSchemaVersion_ ? tableNames_ : nullptr;
}

void Connection::storeTableNames(qint64 schemaVersion, std::shared_ptr<const QStringList> names) {
    if (schemaVersion != modelsSchemaVersion_) {
        models_.clear();
        modelsSchemaVersion_ = schemaVersion;
    }
    tableNames_ = std::move(names);
}

sqlite3_stmt* Connection::takeStatement(const QString& sql, bool& cached, bool console) {
    sqlite3* db = usableHandle();
    // Only the ROLLBACK that ends a failed transaction may run.
    if (failed_ && sql != QLatin1String("ROLLBACK"))
        throw DbError(kErrTransactionFailed);
    auto it = console ? cache_.end() : cache_.find(sql);
    if (it != cache_.end() && !it->inUse) {
        it->inUse = true;
        it->lastUse = ++useCounter_;
        cached = true;
        ++statementsInUse_;
        return it->stmt;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (console)
        sqlite3_set_authorizer(db, consoleAuthorizer, nullptr);
    forgetFailedCallError();
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()),
                                      console ? 0 : SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (console)
        sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        noteFailure(rc);
        const auto replace = qScopeGuard([this] { replaceAfterDrop(); });
        raise(rc);
    }
    if (!stmt)
        throw DbError(kErrSyntax, QStringLiteral("The statement is empty."));
    if (tail && QByteArray(tail).trimmed().replace(';', QByteArray()).size() > 0) {
        sqlite3_finalize(stmt);
        throw DbError(kErrSyntax, QStringLiteral("Characters found after end of SQL statement."));
    }
    cached = !console && it == cache_.end();
    ++statementsInUse_;
    if (cached) {
        if (cache_.size() >= kCacheCapacity) {
            auto oldest = cache_.end();
            for (auto c = cache_.begin(); c != cache_.end(); ++c) {
                if (!c->inUse && (oldest == cache_.end() || c->lastUse < oldest->lastUse))
                    oldest = c;
            }
            if (oldest != cache_.end()) {
                sqlite3_finalize(oldest->stmt);
                cache_.erase(oldest);
            }
        }
        cache_.insert(sql, CachedStatement{stmt, true, ++useCounter_});
    }
    return stmt;
}

void Connection::returnStatement(const QString& sql, sqlite3_stmt* stmt, bool cached) {
    if (!stmt)
        return;
    --statementsInUse_;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!cached) {
        sqlite3_finalize(stmt);
        return;
    }
    auto it = cache_.find(sql);
    if (it != cache_.end() && it->stmt == stmt)
        it->inUse = false;
    else
        sqlite3_finalize(stmt);
}

void Connection::clearCache() {
    for (const CachedStatement& c : std::as_const(cache_))
        sqlite3_finalize(c.stmt);
    cache_.clear();
}

int Connection::busyTimeout() {
    return busyTimeoutSetting();
}

void Connection::setBusyTimeout(int milliseconds) {
    busyTimeoutSetting() = milliseconds;
}

}  // namespace db
