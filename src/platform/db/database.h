#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db/recordset.h"
#include "platform/db/table_defs.h"
#include "platform/vb/variant.h"

namespace db {

class Connection;

// How a database file is opened.
enum class OpenMode {
    Shared,     // every workstation reads and writes
    Exclusive,  // no other connection can read or write until this one closes (maintenance)
};

// How long an exclusive open tries to take the file before it refuses with 3045.
inline constexpr int kExclusiveAttemptMilliseconds = 300;

// One connection to a database file of the program, shared for reading and writing by
// every workstation (journal_mode DELETE, synchronous FULL, a busy timeout, foreign keys
// off). Statements are Jet SQL; values from outside go in as bound "?" parameters. No lock
// is held between calls.
class Database {
  public:
    // The application_id that marks a database file of this program.
    static constexpr int kApplicationId = 0x5645534B;
    // The page size of new and compacted files. On a network share every page read is a
    // round trip: a view's rows lie scattered over the file (in the order in which they
    // were booked) and its persons over their table, and larger pages hold more of them, so
    // a refresh after another workstation's commit reads fewer pages. But every page a
    // booking changes is written twice (journal and file) and read again by every other
    // workstation after the commit: with 64 KB pages a booking moved 1.1 MB each way, with
    // 16 KB pages 0.3 MB, while the day plan's refresh after a commit reads about as many
    // round trips (4 KB pages need half as many again).
    static constexpr int kPageSize = 16384;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // Creates a new, empty database file of the program (3204 when the file exists).
    static void create(const QString& path);

    // Opens a database file of the program. 3024 when it is missing, 3051 when it or its
    // folder can't be written, 3343 when it is not a database of the program, 3045 when
    // another connection holds it locked beyond the busy timeout (or, for an exclusive
    // open, reads or writes it beyond kExclusiveAttemptMilliseconds).
    void open(const QString& path, OpenMode mode = OpenMode::Shared);
    void close();
    bool isOpen() const;
    QString name() const;  // the path given to open

    // Runs one action statement (INSERT, UPDATE, DELETE, SELECT ... INTO, DDL); the rows it
    // changed. A SELECT raises 3065. Parameters bind as the Variant holds them: Booleans as
    // -1/0, dates as OLE days (a date typed as text must be converted to a date first, or
    // it is stored as text), Empty and Null as NULL.
    int execute(const QString& jetSql, const QList<vb::Variant>& params = {});
    // The rows changed by the last execute.
    int recordsAffected() const { return recordsAffected_; }

    // The rows of a SELECT, or of a whole table when the text names one.
    Recordset openRecordset(const QString& sqlOrTableName,
                            RecordsetType type = RecordsetType::Dynaset,
                            const QList<vb::Variant>& params = {});

    // Transactions. The outermost BeginTrans takes the write lock at once (waiting up to the
    // busy timeout, 3260 after it); inner levels nest.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionLevel() const;

    TableDefs tableDefs() const;
    // A new table definition; append it to tableDefs() to create the table.
    TableDef createTableDef(const QString& name) const;

    // Runs an action statement typed by the administrator in the SQL console. ATTACH,
    // DETACH, PRAGMAs that change settings, transaction statements, extension loading and
    // changes to this layer's side tables are refused (3001). The console reads rows with
    // openRecordset, whose SELECTs can't change anything.
    int executeConsole(const QString& jetSql);
    // The rows of a SELECT typed by the administrator in the SQL console, read once in
    // order, prepared under the same authorizer as executeConsole (3001 for a refused
    // part, 3219 for a statement that is no SELECT).
    Recordset openConsoleRecordset(const QString& jetSql);

    // SQLite's check of the whole file: {"ok"} for a sound file, else one line per fault
    // (or the error that stopped the check).
    QStringList integrityCheck() const;

    // How long a statement waits for another connection's lock, in milliseconds, for
    // connections opened from now on (10 s unless changed).
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

  private:
    friend Connection& connectionOf(const Database& database);
    Connection& connection() const;  // 3420 when closed
    int run(const QString& jetSql, const QList<vb::Variant>& params, bool console);

    std::shared_ptr<Connection> connection_;
    int recordsAffected_ = 0;
};

// The SQLite connection of an open database, for the layer's own maintenance functions.
Connection& connectionOf(const Database& database);

// A transaction that rolls back when it goes out of scope without commit().
class Transaction {
  public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

  private:
    Database& database_;
    bool open_ = true;
};

}  // namespace db
