#include "platform/db/database.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/expression_type.h"
#include "platform/db/file/journal_vfs.h"
#include "platform/db/file/login_lock.h"
#include "platform/db/file/system_handle.h"
#include "platform/db/schema_store.h"
#include "platform/db/sql/jet_column_types.h"
#include "platform/db/sql/jet_parser.h"
#include "platform/db/sql/jet_translator.h"
#include "platform/db/sql/sql_functions.h"
#include "platform/db/stored_names.h"
#include "platform/db/table_model.h"
#include "platform/db/top_without_ties.h"

namespace db {

namespace {

constexpr int kErrDatabaseExists = 3204;
constexpr int kCacheKibibytes = 64 * 1024;

// SELECT ... INTO: a new table whose columns keep the declared types and sizes of the
// columns they come from (and of expressions the types the statement tells), filled with
// the rows; the rows written.
int selectInto(Connection& c, const TranslatedSql& translated, const QList<SqlValue>& values,
               bool console) {
    QStringList columns;
    {
        Statement select(c, translated.intoSelect, console);
        for (int i = 0; i < select.columnCount(); ++i) {
            ColumnType type = columnTypeOfDeclaration(select.columnDeclaredType(i));
            if (type.type == dbUnknownType)
                type = expressionColumnType(c, translated, i);
            const QString declaration = declarationOfType(type);
            columns << quoteName(select.columnName(i)) +
                           (declaration.isEmpty() ? QString() : QLatin1Char(' ') + declaration);
        }
    }
    const QString table = quoteName(translated.table);
    Statement create(c, QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(", ")),
                     console);
    create.run();
    Statement insert(c, QStringLiteral("INSERT INTO %1 %2").arg(table, translated.intoSelect),
                     console);
    insert.bindAll(values);
    return insert.run();
}

bool kindChangesSchema(StatementKind kind) {
    switch (kind) {
        case StatementKind::SelectInto:
        case StatementKind::CreateTable:
        case StatementKind::AlterTable:
        case StatementKind::CreateIndex:
        case StatementKind::DropIndex:
        case StatementKind::DropTable:
            return true;
        default:
            return false;
    }
}

// A connection with the settings of every connection of the program. The handle is
// closed again when preparing it fails.
std::shared_ptr<Connection> connect(const QString& path, int flags) {
    sqlite3* handle = nullptr;
    forgetFailedCallError();
    // A connection is used by one thread at a time: SQLite need not lock it on every call.
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                        flags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, journalGatheringVfs());
    if (rc != SQLITE_OK) {
        const int systemError = failedSystemError(handle);
        sqlite3_close_v2(handle);
        // An open that a call of the system failed on the way to the file is told by that
        // call's error (the network folder gone, a missing right); any other as a file that
        // can't be opened.
        const DbError told = ioFailure(rc, systemError, path);
        if (told.number() != kErrGeneral)
            throw told;
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, path));
    }
    auto connection = std::make_shared<Connection>(handle, path);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    registerJetExtensions(handle);
    return connection;
}

// The failure of a lock of the file at `path` that was not granted: the file in use, or,
// where the file system refuses every lock (a share without a lock service, which SQLite tells
// as a lock not granted), that.
DbError lockNotGranted(const QString& path) {
    if (locksRefusedBeside(path))
        return DbError(kErrCouldNotLockFile, jetErrorText(kErrCouldNotLockFile, path));
    return DbError(kErrFileInUse, jetErrorText(kErrFileInUse, path));
}

// Reading the file's header: a file that is no SQLite database or not one of ours is
// refused, a lock held beyond the busy timeout means the file is in use.
void checkFormat(Connection& connection, const QString& path) {
    qint64 id = 0;
    try {
        id = connection.scalar(QStringLiteral("PRAGMA application_id")).integer;
    } catch (const DbError& error) {
        if (error.isLocked())
            throw lockNotGranted(path);
        throw;
    }
    if (id != Database::kApplicationId)
        throw DbError(kErrUnrecognizedFormat, jetErrorText(kErrUnrecognizedFormat, path));
}

void applySettings(Connection& connection, const QString& path) {
    try {
        connection.scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
        connection.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        connection.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // The pages of a view's queries (a day plan of a busy practice reads more than
        // SQLite's default 2 MB) stay in memory from one refresh to the next, until another
        // connection writes to the file.
        connection.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKibibytes));
    } catch (const DbError& error) {
        if (error.isLocked())
            throw lockNotGranted(path);
        throw;
    }
}

// The table that a text names when it is no statement: "Termine", "[Termine]", "Termine;".
QString tableNameOf(const QString& text) {
    QString name = text.trimmed();
    if (name.endsWith(QLatin1Char(';')))
        name.chop(1);
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

}  // namespace

Database::Database() = default;

Database::~Database() {
    close();
}

Database::Database(Database&& other) noexcept
    : connection_(std::move(other.connection_)), recordsAffected_(other.recordsAffected_) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        connection_ = std::move(other.connection_);
        recordsAffected_ = other.recordsAffected_;
    }
    return *this;
}

void Database::create(const QString& path) {
    if (QFileInfo::exists(path))
        throw DbError(kErrDatabaseExists,
                      QStringLiteral("Database already exists. (%1)").arg(path));
    auto connection = connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    connection->exec(QStringLiteral("PRAGMA page_size = %1").arg(kPageSize));
    connection->exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
    applySettings(*connection, path);
    schema_store::ensure(*connection);
    connection->close();
}

void Database::open(const QString& path, OpenMode mode) {
    close();
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw DbError(kErrFileNotFound, jetErrorText(kErrFileNotFound, path));
        if (error == EACCES || error == EPERM)
            throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, path));
        // A look that the folder did not answer (a network folder that drops) is no missing file.
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path));
    }
    const QFileInfo file(path);
    // The journal is written beside the file, so its folder must be writable too.
    if (file.isDir() || !file.isReadable() || !file.isWritable() ||
        !QFileInfo(file.absolutePath()).isWritable())
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, path));
    auto connection = connect(path, SQLITE_OPEN_READWRITE);
    if (sqlite3_db_readonly(connection->handle(), "main") == 1)
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, path));
    checkFormat(*connection, path);
    applySettings(*connection, path);
    if (mode == OpenMode::Shared) {
        connection->setReopen([](const QString& at) {
            auto fresh = connect(at, SQLITE_OPEN_READWRITE);
            checkFormat(*fresh, at);
            applySettings(*fresh, at);
            return fresh->release();
        });
    }
    if (mode == OpenMode::Exclusive) {
        // The exclusive lock, once taken, stays until the connection closes. It is tried
        // only briefly: while it is waited for, the locks taken on the way keep the other
        // workstations from reading and saving, and they must not wait long on it.
        try {
            connection->setTimeout(std::min(kExclusiveAttemptMilliseconds, busyTimeout()));
            connection->scalar(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            connection->exec(QStringLiteral("BEGIN EXCLUSIVE"));
            connection->exec(QStringLiteral("COMMIT"));
            connection->setTimeout(busyTimeout());
        } catch (const DbError& error) {
            if (error.isLocked())
                throw lockNotGranted(path);
            throw;
        }
    }
    connection_ = std::move(connection);
    recordsAffected_ = 0;
}

void Database::close() {
    if (connection_) {
        connection_->close();
        connection_.reset();
    }
}

bool Database::isOpen() const {
    return connection_ && connection_->isOpen();
}

QString Database::name() const {
    return connection_ ? connection_->path() : QString();
}

Connection& connectionOf(const Database& database) {
    return database.connection();
}

Connection& Database::connection() const {
    if (!isOpen())
        throw DbError(kErrObjectClosed);
    return *connection_;
}

int Database::run(const QString& jetSql, const QList<vb::Variant>& params, bool console) {
    Connection& c = connection();
    TranslatedSql translated = translateJetSqlBindingLiterals(jetSql);
    if (translated.kind == StatementKind::Select)
        throw DbError(kErrSelectExecuted);
    useStoredNames(c, translated);
    if (!translated.insertSelect.isEmpty()) {
        // INSERT ... SELECT *: the SELECT's columns are counted now, so that each value
        // gets its column's type as in every other write.
        const int columns = Statement(c, translated.insertSelect, console).columnCount();
        translated.sql = insertSelectSql(translated.table, translated.insertColumns,
                                         translated.insertSelect, columns);
        useStoredNames(c, translated);
    }
    QList<SqlValue> values = sqlForParameters(params);
    if (translated.parameterCount != values.size())
        throw DbError(
            kErrUnknownColumn,
            QStringLiteral("Too few parameters. Expected %1.").arg(translated.parameterCount));
    values += translated.literals;
    int changed = 0;
    if (!kindChangesSchema(translated.kind)) {
        Statement statement(c, translated.sql, console);
        statement.bindAll(values);
        changed = statement.run();
    } else {
        // Our length triggers name the table's columns, so they go while the table changes
        // and come back in line with its new columns afterwards.
        c.begin();
        try {
            if (!translated.table.isEmpty() && (translated.kind == StatementKind::AlterTable ||
                                                translated.kind == StatementKind::DropTable))
                schema_store::dropLengthTriggers(c, translated.table);
            if (translated.kind == StatementKind::SelectInto) {
                changed = selectInto(c, translated, values, console);
            } else if (const auto& key = translated.primaryIndex) {
                // Made by the layer itself, past the console's authorizer: its tables stay
                // out of reach as they are for every other console statement.
                if (console &&
                    (translated.table.startsWith(QLatin1String("vesk_"), Qt::CaseInsensitive) ||
                     translated.table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)))
                    throw DbError(kErrNotAllowed, jetErrorText(kErrNotAllowed, translated.table));
                IndexModel index;
                index.name = key->name;
                index.fields = key->fields;
                index.descending = key->descending;
                index.primary = true;
                index.unique = true;
                createIndex(c, translated.table, index);
            } else {
                Statement statement(c, translated.sql, console);
                statement.bindAll(values);
                changed = statement.run();
            }
            c.schemaChanged();
            schema_store::sync(c);
            c.commit();
        } catch (...) {
            c.rollback();
            throw;
        }
    }
    recordsAffected_ = changed;
    return changed;
}

int Database::execute(const QString& jetSql, const QList<vb::Variant>& params) {
    return run(jetSql, params, false);
}

int Database::executeConsole(const QString& jetSql) {
    return run(jetSql, {}, true);
}

Recordset Database::openRecordset(const QString& sqlOrTableName, RecordsetType type,
                                  const QList<vb::Variant>& params) {
    const std::shared_ptr<Connection> c = connection_;
    connection();
    QString jet = sqlOrTableName;
    const QString name = tableNameOf(sqlOrTableName);
    // A statement is no table's name (and is not looked up as one).
    static const QRegularExpression statement(
        QStringLiteral("^\\s*\\(*\\s*(SELECT|TRANSFORM|PARAMETERS)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (!statement.match(sqlOrTableName).hasMatch()) {
        if (const auto table = findTableName(*c, name)) {
            jet = QStringLiteral("SELECT * FROM [%1]").arg(*table);
        } else {
            static const QRegularExpression word(QStringLiteral("^\\w+$"));
            if (word.match(name).hasMatch() ||
                sqlOrTableName.trimmed().startsWith(QLatin1Char('[')))
                throw DbError(kErrNoSuchTable, jetErrorText(kErrNoSuchTable, name));
        }
    }
    TranslatedSql translated = translateJetSqlBindingLiterals(jet);
    if (translated.kind != StatementKind::Select)
        throw DbError(kErrInvalidOperation);
    useLimitWithoutTies(*c, translated);
    useStoredNames(*c, translated);
    return Recordset::open(c, translated, type, sqlForParameters(params));
}

Recordset Database::openConsoleRecordset(const QString& jetSql) {
    const std::shared_ptr<Connection> c = connection_;
    connection();
    TranslatedSql translated = translateJetSqlBindingLiterals(jetSql);
    if (translated.kind != StatementKind::Select)
        throw DbError(kErrInvalidOperation);
    useLimitWithoutTies(*c, translated);
    useStoredNames(*c, translated);
    return Recordset::open(c, translated, RecordsetType::ForwardOnly, {}, true);
}

void Database::beginTrans() {
    connection().begin();
}

void Database::commitTrans() {
    connection().commit();
}

void Database::rollback() {
    connection().rollback();
}

int Database::transactionLevel() const {
    return isOpen() ? connection_->transactionDepth() : 0;
}

TableDefs Database::tableDefs() const {
    connection();
    return TableDefs(connection_);
}

TableDef Database::createTableDef(const QString& name) const {
    connection();
    return TableDef::newTable(connection_, name);
}

QStringList Database::integrityCheck() const {
    QStringList lines;
    Connection& c = connection();
    try {
        Statement statement(c, QStringLiteral("PRAGMA integrity_check"));
        while (statement.step())
            lines << statement.column(0).text;
    } catch (const DbError& error) {
        // A file too damaged to be checked to the end.
        lines << error.text();
    }
    return lines;
}

void Database::setBusyTimeout(int milliseconds) {
    Connection::setBusyTimeout(milliseconds);
}

int Database::busyTimeout() {
    return Connection::busyTimeout();
}

Transaction::Transaction(Database& database) : database_(database) {
    database_.beginTrans();
}

Transaction::~Transaction() {
    if (!open_)
        return;
    try {
        database_.rollback();
    } catch (const DbError&) {
        // The connection was closed meanwhile; its transaction ended with it.
    }
}

void Transaction::commit() {
    database_.commitTrans();
    open_ = false;
}

}  // namespace db
