/*
 * Checks the Database layer on a temporary file whose fixture adds a Patienten table. Opening
 * refuses foreign, empty, missing and read-only files. execute binds parameters, counts affected
 * rows and maps failures to error numbers. Transaction objects nest and roll back unless
 * committed. A second connection waits for a write lock and then reports it. The console refuses
 * statements that touch the side tables or the file. Tables that another connection creates,
 * alters or drops are seen at once. Most checks read the result through count().
 */
#include <QFile>
#include <QFileDevice>

#include "temp_database.h"

namespace db::testing {
namespace {

class DatabaseTest : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute("CREATE TABLE Patienten (Kennummer COUNTER, Nachname TEXT(30), Ort TEXT(30))");
    }

    // Builds "SELECT Count(*) AS n FROM Patienten", appending " WHERE " and the condition only
    // when one is given; count("Ort = 'Berlin'") thus counts the Berlin rows. The count arrives as
    // a double and is cast to int.
    int count(const QString& where = QString()) {
        const QString sql = "SELECT Count(*) AS n FROM Patienten" +
                            (where.isEmpty() ? QString() : " WHERE " + where);
        return static_cast<int>(
            db_.openRecordset(sql, RecordsetType::ForwardOnly).value("n").toDouble());
    }
};

TEST_F(DatabaseTest, OpenRefusesFilesThatAreNotDatabasesOfTheProgram) {
    struct Case {
        const char* name;
        QByteArray content;
        int error;
    };
    QByteArray foreignSqlite;
    {
        // A plain SQLite file without the program's mark, made by copying ours and clearing
        // the application id in its header (bytes 68..71).
        QFile ours(path_);
        // A failed ASSERT inside this block ends the test before any case runs.
        ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
        foreignSqlite = ours.readAll();
        foreignSqlite.replace(68, 4, QByteArray(4, '\0'));
    }
    // Plain text, an empty file and a valid SQLite file without the mark must all fail with the
    // same unrecognized-format error.
    const Case cases[] = {
        {"text.mdb", QByteArray("Standard Jet DB, but not really"), kErrUnrecognizedFormat},
        {"empty.mdb", QByteArray(), kErrUnrecognizedFormat},
        {"foreign.mdb", foreignSqlite, kErrUnrecognizedFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file in dir_, so path_ stays the fixture's working database.
        const QString file = dir_.filePath(c.name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        Database other;
        EXPECT_EQ(errorNumber([&] { other.open(file); }), c.error);
        // A failed open must leave the Database closed, not half open.
        EXPECT_FALSE(other.isOpen());
    }
    Database other;
    EXPECT_EQ(errorNumber([&] { other.open(dir_.filePath("missing.mdb")); }), kErrFileNotFound);
    // Creating over an existing database file is refused rather than overwriting it.
    EXPECT_EQ(errorNumber([&] { Database::create(path_); }), 3204);

    // Makes the file read-only for its owner so that opening it for writing is refused.
    QFile::setPermissions(path_, QFileDevice::ReadOwner);
    if (!QFileInfo(path_).isWritable()) {  // root may write anyway
        EXPECT_EQ(errorNumber([&] { other.open(path_); }), kErrCannotOpen);
    }
    // Gives the owner write access again so the file can be used after the test.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DatabaseTest, ExecuteBindsOutsideTextsAndCountsTheRows) {
    // The texts are bound as parameters: the quote and the "; DROP TABLE" text are stored as they
    // are, in one new row.
    EXPECT_EQ(db_.execute("INSERT INTO Patienten (Nachname, Ort) VALUES (?, ?)",
                          {"O'Brien", "Köln; DROP TABLE Patienten"}),
              1);
    db_.execute("INSERT INTO Patienten (Nachname, Ort) VALUES ('Meyer', 'Bonn')");
    // The Jet wildcard * in "M*" matches Meyer only, so one row changes; recordsAffected reports
    // that same count.
    EXPECT_EQ(db_.execute("UPDATE Patienten SET Ort = ? WHERE Nachname LIKE ?", {"Berlin", "M*"}),
              1);
    EXPECT_EQ(db_.recordsAffected(), 1);
    // The lower-case 'o''brien' still matches, so the text comparison ignores case.
    EXPECT_EQ(count("Nachname = 'o''brien' AND Ort = 'Köln; DROP TABLE Patienten'"), 1);
    EXPECT_EQ(count("Ort = 'Berlin'"), 1);
    EXPECT_EQ(db_.execute("DELETE * FROM Patienten WHERE Ort = 'Nowhere'"), 0);
    // SELECT INTO copies both rows into a new table Kopie and reports them as affected.
    EXPECT_EQ(db_.execute("SELECT * INTO Kopie FROM Patienten"), 2);

    struct Case {
        const char* sql;
        QList<vb::Variant> params;
        int error;
    };
    // A missing or extra parameter is reported as an unknown column; two statements in one call
    // are a syntax error.
    const Case cases[] = {
        {"SELECT * FROM Patienten", {}, kErrSelectExecuted},
        {"UPDATE Patienten SET Ort = ?", {}, kErrUnknownColumn},
        {"UPDATE Patienten SET Ort = 'x'", {"extra"}, kErrUnknownColumn},
        {"DELETE FROM Nirgends", {}, kErrNoSuchTable},
        {"UPDATE Patienten SET Unbekannt = 1", {}, kErrUnknownColumn},
        {"CREATE TABLE Patienten (a LONG)", {}, kErrTableExists},
        {"UPDATE Patienten SET Ort = 'x'; DELETE FROM Patienten", {}, kErrSyntax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorNumber([&] { db_.execute(c.sql, c.params); }), c.error);
    }
    // Still two rows: none of the failing statements changed the table, not even the DELETE after
    // the semicolon.
    EXPECT_EQ(count(), 2);
    // A bare name opens that table, so an unknown name raises no such table; a DELETE is no
    // recordset at all.
    EXPECT_EQ(errorNumber([&] { db_.openRecordset("Nirgends"); }), kErrNoSuchTable);
    EXPECT_EQ(errorNumber([&] { db_.openRecordset("DELETE FROM Patienten"); }),
              kErrInvalidOperation);
}

TEST_F(DatabaseTest, TransactionsCommitRollBackAndNest) {
    {
        Transaction transaction(db_);
        db_.execute("INSERT INTO Patienten (Nachname) VALUES ('Lost')");
        EXPECT_EQ(count(), 1);  // the own connection sees its uncommitted row
    }                           // no commit: rolled back
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(db_.transactionLevel(), 0);

    {
        Transaction outer(db_);
        db_.execute("INSERT INTO Patienten (Nachname) VALUES ('Kept')");
        {
            // The inner Transaction ends without commit, so only its insert is undone and the
            // level falls back to 1.
            Transaction inner(db_);
            db_.execute("INSERT INTO Patienten (Nachname) VALUES ('Inner lost')");
        }
        EXPECT_EQ(db_.transactionLevel(), 1);
        outer.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count("Nachname = 'Kept'"), 1);

    // With no transaction open, both commitTrans and rollback raise invalid operation.
    EXPECT_EQ(errorNumber([&] { db_.commitTrans(); }), kErrInvalidOperation);
    EXPECT_EQ(errorNumber([&] { db_.rollback(); }), kErrInvalidOperation);
}

TEST_F(DatabaseTest, AnotherConnectionsWriteLockIsWaitedForThenReported) {
    // other is made while the timeout is 300 ms, so its waits for the lock end quickly; the value
    // is set back to 10000 for later connections.
    Database::setBusyTimeout(300);
    Database other = otherConnection();
    Database::setBusyTimeout(10000);
    db_.beginTrans();
    db_.execute("INSERT INTO Patienten (Nachname) VALUES ('First')");
    // db_ holds an open write transaction: other cannot begin one, and its insert outside a
    // transaction fails as locked.
    EXPECT_EQ(errorNumber([&] { other.beginTrans(); }), kErrLocked);
    EXPECT_EQ(errorNumber([&] { other.execute("INSERT INTO Patienten (Nachname) VALUES ('x')"); }),
              kErrCouldNotUpdateLocked);
    EXPECT_TRUE(DbError(kErrLocked).isLocked());
    db_.commitTrans();
    // Once db_ commits the lock is gone and the same insert succeeds.
    EXPECT_EQ(other.execute("INSERT INTO Patienten (Nachname) VALUES ('Second')"), 1);
}

TEST_F(DatabaseTest, ConsoleRefusesWhatCouldHarmTheSharedFile) {
    db_.execute("INSERT INTO Patienten (Nachname) VALUES ('A')");
    const QString attached = dir_.filePath("stolen.db");
    // What the translator lets through is checked again by the console's authorizer.
    const QString refusedByAuthorizer[] = {
        "DELETE FROM vesk_columns",
        "DROP TABLE vesk_indexes",
        "ALTER TABLE vesk_columns ADD COLUMN x TEXT(5)",
        "CREATE INDEX i ON vesk_columns (table_key)",
    };
    // Statements on the side tables must fail with kErrNotAllowed in particular.
    for (const QString& sql : refusedByAuthorizer) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(errorNumber([&] { db_.executeConsole(sql); }), kErrNotAllowed);
    }
    const QString refused[] = {
        "ATTACH DATABASE '" + attached + "' AS x",
        "DETACH DATABASE main",
        "PRAGMA journal_mode = WAL",
        "PRAGMA writable_schema = 1",
        "VACUUM INTO '" + attached + "'",
        "BEGIN TRANSACTION",
        "UPDATE Patienten SET Ort = load_extension('x')",
    };
    // These only have to fail, whichever number they raise.
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_NE(errorNumber([&] { db_.executeConsole(sql); }), 0);
    }
    const QString allowed[] = {
        "UPDATE Patienten SET Ort = 'Bonn'",
        "INSERT INTO Patienten (Nachname) VALUES ('Console')",
        "CREATE TABLE Notizen (Text1 TEXT(20))",
        "DROP TABLE Notizen",
    };
    for (const QString& sql : allowed) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(errorNumber([&] { db_.executeConsole(sql); }), 0);
    }
    // Neither the ATTACH nor the VACUUM INTO created the file.
    EXPECT_FALSE(QFile::exists(attached));
    EXPECT_EQ(count("Ort = 'Bonn'"), 1);
    // The refused BEGIN TRANSACTION left no transaction open.
    EXPECT_EQ(db_.transactionLevel(), 0);
    // The console's rules stay with the console: the layer still keeps its side tables.
    db_.tableDefs().item("Patienten").fields().item("Ort").setAllowZeroLength(true);
    EXPECT_TRUE(db_.tableDefs().item("Patienten").fields().item("Ort").allowZeroLength());
}

// What this connection knows of the schema is kept between statements; tables that another
// workstation makes, changes or drops are seen all the same.
TEST_F(DatabaseTest, TablesOfAnotherWorkstationAreSeenAtOnce) {
    // db_ reads Termine once here, so it has met the table before other alters it.
    db_.execute("CREATE TABLE Termine (Kennummer COUNTER, Name TEXT(10))");
    db_.execute("INSERT INTO Termine (Name) VALUES ('a')");
    EXPECT_EQ(db_.openRecordset("Termine").recordCount(), 1);
    Database other = otherConnection();

    other.execute("CREATE TABLE Notizen (Kennummer COUNTER, Text1 TEXT(20))");
    other.execute("INSERT INTO Notizen (Text1) VALUES ('n')");
    EXPECT_TRUE(db_.tableDefs().contains("Notizen"));
    // The lower-case "notizen" finds the table Notizen, so table names match regardless of case.
    EXPECT_EQ(db_.openRecordset("notizen").value("Text1").toString(), "n");

    other.execute("ALTER TABLE Termine ADD COLUMN Info TEXT(20) DEFAULT \"x\"");
    Recordset rs = db_.openRecordset("Termine");
    // Three fields: Kennummer, Name and the column other has just added.
    EXPECT_EQ(rs.fieldCount(), 3);
    rs.addNew();  // the new column's default comes with it
    EXPECT_EQ(rs.value("Info").toString(), "x");
    // Discards the new row so that Termine keeps its single row.
    rs.cancelUpdate();

    other.execute("DROP TABLE Notizen");
    EXPECT_FALSE(db_.tableDefs().contains("Notizen"));
    // After the drop, opening the table fails just as for a name that never existed.
    EXPECT_EQ(errorNumber([&] { db_.openRecordset("Notizen"); }), kErrNoSuchTable);
}

}  // namespace
}  // namespace db::testing
