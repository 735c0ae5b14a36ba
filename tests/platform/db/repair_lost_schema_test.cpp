// The repair of a file whose schema rows are lost (the cells of its first page zeroed, as a torn
// write leaves them), with a program schema of its own: which table each tree found by its shape
// is given to, what is told of a table whose tree is not found, and a table without row ids,
// whose rows lie in pages of an index's kind.

#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair/held_file.h"
#include "support/stored_row.h"
#include "temp_database.h"

namespace db::testing {
namespace lost_schema {

constexpr int kPage = 1024;

// The tables of the program of these tests: one of rows of its own shape, one empty without an
// index, two of one shape alike, and one without row ids.
const char* const kTables[] = {
    "CREATE TABLE Filled (Kennummer INTEGER PRIMARY KEY, Name TEXT, Betrag DOUBLE)",
    "CREATE TABLE Empty (Kennummer INTEGER PRIMARY KEY, Stand INTEGER, Wert DOUBLE)",
    "CREATE TABLE Alpha (Kennummer INTEGER PRIMARY KEY, Text TEXT)",
    "CREATE TABLE Beta (Kennummer INTEGER PRIMARY KEY, Text TEXT)",
    "CREATE TABLE Kurz (Kurz TEXT PRIMARY KEY, Lang TEXT, Zahl INTEGER) WITHOUT ROWID",
};

void run(sqlite3* handle, const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// Another program's table without row ids in the same file, which the program does not know.
constexpr const char* kOtherProgramsTable =
    "CREATE TABLE Fremd (Schluessel TEXT PRIMARY KEY, Wert TEXT) WITHOUT ROWID";

// The file, written by SQLite alone: 400 rows in each table but Empty, each over several pages.
void makeFile(const QString& path) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
    run(handle, QStringLiteral("PRAGMA page_size = %1; PRAGMA application_id = %2; BEGIN")
                    .arg(kPage)
                    .arg(Database::kApplicationId));
    for (const char* table : kTables)
        run(handle, QLatin1String(table));
    run(handle, QLatin1String(kOtherProgramsTable));
    const QString rows = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) ");
    run(handle, rows + "INSERT INTO Filled SELECT i, 'Name ' || i, i * 2.5 FROM n");
    run(handle, rows +
                    "INSERT INTO Alpha SELECT i, 'Alpha ' || i || ' ' || hex(zeroblob(20)) "
                    "FROM n");
    run(handle, rows +
                    "INSERT INTO Beta SELECT i + 1000, 'Beta ' || i || ' ' || "
                    "hex(zeroblob(20)) FROM n");
    run(handle, rows +
                    "INSERT INTO Kurz SELECT printf('K%05d', i), 'Lang ' || i || ' ' || "
                    "hex(zeroblob(15)), i * 7 FROM n");
    run(handle, rows +
                    "INSERT INTO Fremd SELECT printf('F%05d', i), 'Wert ' || i || ' ' || "
                    "hex(zeroblob(25)) FROM n");
    run(handle, QStringLiteral("COMMIT"));
    sqlite3_close(handle);
}

// Every row of `table` in the file at `path`, each value with its type.
std::map<QString, QString> rowsIn(const QString& path, const QString& table) {
    std::map<QString, QString> rows;
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* read = nullptr;
    const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\"";
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &read, nullptr) == SQLITE_OK)
        while (sqlite3_step(read) == SQLITE_ROW)
            rows[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)))] =
                StoredRowText(read);
    sqlite3_finalize(read);
    sqlite3_close(handle);
    return rows;
}

// The third leaf of `table`'s tree, in the order of its keys.
qint64 thirdLeafOf(const QString& path, const QString& table) {
    Database file;
    file.open(path);
    return connectionOf(file)
        .scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                               "ORDER BY path LIMIT 1 OFFSET 2"),
                {SqlValue::fromText(table)})
        .integer;
}

void zero(const QString& path, qint64 at, int length) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(QByteArray(length, '\0')), length);
}

class LostSchemaRepair : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("vesk.mdb"));
        original_ = dir_.filePath(QStringLiteral("original.mdb"));
        ASSERT_NO_FATAL_FAILURE(makeFile(original_));
        ASSERT_TRUE(QFile::copy(original_, path_));
        // The second sector of the first page, where its cells lie: every schema row is lost,
        // the file's header and its free list are whole.
        ASSERT_NO_FATAL_FAILURE(zero(path_, 512, 512));
    }
    RepairReport repair() {
        ProgramSchemaFile schema([](Database& empty) {
            for (const char* table : kTables)
                connectionOf(empty).exec(QLatin1String(table));
        });
        HeldFile held(path_);
        return repairHeldFile(held, {}, &schema);
    }
    const SalvagedTable* told(const RepairReport& report, const char* table) {
        for (const SalvagedTable& t : report.damagedTables)
            if (t.name == QLatin1String(table))
                return &t;
        return nullptr;
    }

    QTemporaryDir dir_{temporaryFolderTemplate()};
    QString path_;
    QString original_;
};

// A tree whose rows fit one table alone is that table's: every row kept. A tree whose rows fit
// two tables alike is given to neither by guess: it is kept as a table of its own, named with
// both, and neither table gets a row of it.
TEST_F(LostSchemaRepair, GivesATreeToTheOneTableItFitsAndNoneToTwoAlike) {
    const RepairReport report = repair();
    EXPECT_EQ(rowsIn(path_, QStringLiteral("Filled")), rowsIn(original_, QStringLiteral("Filled")));
    EXPECT_TRUE(rowsIn(path_, QStringLiteral("Alpha")).empty());
    EXPECT_TRUE(rowsIn(path_, QStringLiteral("Beta")).empty());
    qint64 found = 0;
    for (const FoundTable& table : report.foundTables) {
        if (table.fits.isEmpty())
            continue;  // the other program's table
        EXPECT_EQ(table.fits, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        found += table.rows;
    }
    EXPECT_EQ(found, 800);
    for (const char* table : {"Alpha", "Beta"}) {
        ASSERT_NE(told(report, table), nullptr) << table;
        EXPECT_EQ(told(report, table)->lost, -1) << table;
    }
}

// A table that held no row, whose tree is not found, is told as a table of which nothing was lost
// where every page but those of the schema reads whole; where another page is damaged, it may
// have been its own, and its losses can't be counted.
TEST_F(LostSchemaRepair, TellsAnEmptyTableAsNothingLostWhereNoOtherPageIsDamaged) {
    RepairReport report = repair();
    EXPECT_TRUE(rowsIn(path_, QStringLiteral("Empty")).empty());
    if (const SalvagedTable* empty = told(report, "Empty")) {
        EXPECT_EQ(empty->lost, 0);
    }

    ASSERT_TRUE(QFile::remove(path_));
    ASSERT_TRUE(QFile::copy(original_, path_));
    ASSERT_NO_FATAL_FAILURE(zero(path_, 512, 512));
    ASSERT_NO_FATAL_FAILURE(
        zero(path_, (thirdLeafOf(original_, QStringLiteral("Filled")) - 1) * kPage, kPage));
    report = repair();
    ASSERT_NE(told(report, "Empty"), nullptr);
    EXPECT_EQ(told(report, "Empty")->lost, -1);
    EXPECT_EQ(told(report, "Empty")->kept, 0);
}

// A table without row ids keeps its rows where its schema row is lost: its tree, of pages of an
// index's kind, is found by its records' shape, and every row of it that checks is kept.
TEST_F(LostSchemaRepair, FindsATableWithoutRowIdsByItsRecords) {
    const RepairReport report = repair();
    const std::map<QString, QString> made = rowsIn(original_, QStringLiteral("Kurz"));
    ASSERT_EQ(made.size(), 400u);
    EXPECT_EQ(rowsIn(path_, QStringLiteral("Kurz")), made);
    EXPECT_EQ(told(report, "Kurz"), nullptr);
}

// Another program's table without row ids, whose schema row is lost and which the program does
// not know, is kept as a table of its own, each row as it was: its tree is of an index's kind, but
// its records end with no row id, so it is no index of a table with row ids.
TEST_F(LostSchemaRepair, KeepsAnotherProgramsTableWithoutRowIdsAsATableOfItsOwn) {
    const RepairReport report = repair();
    QStringList names;
    for (const FoundTable& table : report.foundTables)
        if (table.fits.isEmpty()) {
            names << table.name;
            EXPECT_EQ(table.rows, 400);
        }
    ASSERT_EQ(names.size(), 1);
    std::map<QString, QString> made = rowsIn(original_, QStringLiteral("Fremd"));
    ASSERT_EQ(made.size(), 400u);
    EXPECT_EQ(rowsIn(path_, names.front()), made);
}

}  // namespace lost_schema
}  // namespace db::testing
