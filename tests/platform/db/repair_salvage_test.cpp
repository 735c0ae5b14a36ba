#include <sqlite3.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair/page_format.h"
#include "support/stored_row.h"
#include "temp_database.h"

namespace db::testing {
namespace {

// The tables of a damaged file, side by side: without an index besides the row ids, with an
// index, with row ids 2^50 apart, and without row ids (as another tool may make one).
struct SalvagedTableShape {
    const char* name;
    const char* create;
    bool rowIds;
    bool counted;  // an index can count the rows the damaged file held
};
const SalvagedTableShape kSalvageTables[] = {
    {"Memos", "CREATE TABLE Memos (Kennummer INTEGER PRIMARY KEY, Notizen TEXT)", true, false},
    {"Termine",
     "CREATE TABLE Termine (Kennummer INTEGER PRIMARY KEY, Info TEXT); "
     "CREATE INDEX TermineInfo ON Termine (Info)",
     true, true},
    {"Weit", "CREATE TABLE Weit (Kennummer INTEGER PRIMARY KEY, Notiz TEXT)", true, false},
    {"Kuerzel", "CREATE TABLE Kuerzel (Kurz TEXT PRIMARY KEY, Lang TEXT, Daten BLOB) WITHOUT ROWID",
     false, false},
};
constexpr int kSalvageRows = 3000;
constexpr qint64 kFarApart = qint64{1} << 50;

const SalvagedTableShape& salvageTable(const QString& name) {
    for (const SalvagedTableShape& table : kSalvageTables)
        if (name == QLatin1String(table.name))
            return table;
    throw std::invalid_argument("no such table");
}

// The key of row i of a table: its row id, or its text key.
QString salvageKey(const SalvagedTableShape& table, int i) {
    if (!table.rowIds)
        return QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'));
    return QString::number(QLatin1String(table.name) == QLatin1String("Weit") ? i * kFarApart : i);
}

void execRaw(sqlite3* handle, const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// A database of the program with pages of `pageSize` bytes and the tables above, of 3,000 rows
// each (500 characters of text, and some bytes where the table has them).
void makeSalvageFile(const QString& path, int pageSize) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
    execRaw(handle, QStringLiteral("PRAGMA page_size = %1; PRAGMA application_id = %2; BEGIN")
                        .arg(pageSize)
                        .arg(Database::kApplicationId));
    for (const SalvagedTableShape& table : kSalvageTables) {
        execRaw(handle, QLatin1String(table.create));
        sqlite3_stmt* insert = nullptr;
        const QByteArray sql = table.rowIds
                                   ? QByteArray("INSERT INTO ") + table.name + " VALUES (?, ?)"
                                   : QByteArray("INSERT INTO ") + table.name + " VALUES (?, ?, ?)";
        ASSERT_EQ(sqlite3_prepare_v2(handle, sql.constData(), -1, &insert, nullptr), SQLITE_OK);
        for (int i = 1; i <= kSalvageRows; ++i) {
            const QByteArray key = salvageKey(table, i).toUtf8();
            const QByteArray text = QStringLiteral("%1 %2")
                                        .arg(i)
                                        .arg(QString(495, QLatin1Char('a' + i % 26)))
                                        .toUtf8();
            if (table.rowIds)
                sqlite3_bind_int64(insert, 1, key.toLongLong());
            else
                sqlite3_bind_text(insert, 1, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, text.constData(), -1, SQLITE_TRANSIENT);
            const char bytes[] = {'\0', char(i % 256), '\xff'};
            if (!table.rowIds)
                sqlite3_bind_blob(insert, 3, bytes, sizeof bytes, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    execRaw(handle, QStringLiteral("COMMIT"));
    sqlite3_close(handle);
}

// The rows of `table` that SQLite reads in the file at path, by their keys: every key the file
// was made with, looked up one by one (a row id walk, or a key walk).
std::map<QString, QString> rowsReadByKey(const QString& path, const SalvagedTableShape& table) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* lookUp = nullptr;
    const QByteArray sql = QByteArray("SELECT * FROM ") + table.name + " WHERE " +
                           (table.rowIds ? "Kennummer" : "Kurz") + " = ?";
    sqlite3_prepare_v2(handle, sql.constData(), -1, &lookUp, nullptr);
    std::map<QString, QString> rows;
    for (int i = 1; lookUp && i <= kSalvageRows; ++i) {
        const QByteArray key = salvageKey(table, i).toUtf8();
        if (table.rowIds)
            sqlite3_bind_int64(lookUp, 1, key.toLongLong());
        else
            sqlite3_bind_text(lookUp, 1, key.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(lookUp) == SQLITE_ROW)
            rows.emplace(QString::fromUtf8(key), StoredRowText(lookUp));
        sqlite3_reset(lookUp);
    }
    sqlite3_finalize(lookUp);
    sqlite3_close(handle);
    return rows;
}

// Every row of `table` in the file at path, by its key.
std::map<QString, QString> allRows(const QString& path, const SalvagedTableShape& table) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* rows = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(handle, (QByteArray("SELECT * FROM ") + table.name).constData(),
                                 -1, &rows, nullptr),
              SQLITE_OK);
    std::map<QString, QString> read;
    int rc = SQLITE_ROW;
    while (rows && (rc = sqlite3_step(rows)) == SQLITE_ROW)
        read.emplace(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))),
                     StoredRowText(rows));
    EXPECT_EQ(rc, SQLITE_DONE) << table.name;
    sqlite3_finalize(rows);
    sqlite3_close(handle);
    return read;
}

// The keys of the rows of `expected` that `rows` lacks or holds otherwise.
QStringList missingOrChanged(const std::map<QString, QString>& rows,
                             const std::map<QString, QString>& expected) {
    QStringList keys;
    for (const auto& [key, row] : expected)
        if (const auto found = rows.find(key); found == rows.end() || found->second != row)
            keys << key;
    return keys;
}

// The pages of one kind of a table's tree ("leaf" or "internal", the root left out), in the
// order of the keys they hold.
std::vector<qint64> treePages(const QString& path, const char* table, const char* kind) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* pages = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? AND path <> '/' "
                       "ORDER BY path",
                       -1, &pages, nullptr);
    sqlite3_bind_text(pages, 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(pages, 2, kind, -1, SQLITE_STATIC);
    std::vector<qint64> numbers;
    while (sqlite3_step(pages) == SQLITE_ROW)
        numbers.push_back(sqlite3_column_int64(pages, 0));
    sqlite3_finalize(pages);
    sqlite3_close(handle);
    return numbers;
}

enum class Overwrite { Garbage, Zeros };

void overwritePage(const QString& path, qint64 page, int pageSize, Overwrite with) {
    QByteArray bytes(pageSize, '\0');
    if (with == Overwrite::Garbage) {
        QRandomGenerator garbage(static_cast<quint32>(page));
        for (char& byte : bytes)
            byte = static_cast<char>(garbage.bounded(256));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    ASSERT_EQ(file.write(bytes), pageSize);
}

// A damaged file of the table of cases: a table of it with pages overwritten, given by their
// places among its leaves (from the middle leaf on) or among its interior pages below the root
// (the middle one).
struct DamageCase {
    const char* label;
    int pageSize;
    const char* table;
    std::vector<int> leaves;
    bool interior;
    Overwrite with;
    bool unreached;  // the report tells that rows may lie where the repair could not reach
};

// Two damaged runs of leaves with one readable leaf between them, shorter than the run before
// it, so that no seek forward from the first run lands in it.
const std::vector<int> kTwoRuns = {0, 1, 2, 4, 5, 6, 7, 8, 9};

class DamagedFileRepair : public ::testing::TestWithParam<DamageCase> {};

// A repair keeps every row of every table that SQLite reads on the damaged file, as it read it,
// and nothing else; the report counts them so, and tells a table that has rows where the repair
// could not reach as such, and no other. Where an interior page is damaged, the leaves below it,
// which SQLite can't reach, are whole: where an index names their rows, every row is kept, and
// nothing is told lost; in a table without an index nothing tells them from pages of rows deleted
// long ago, so their rows are listed as lost, read from leaves no tree reaches, and not kept.
TEST_P(DamagedFileRepair, KeepsTheRowsAKeyWalkReadsAndCountsThem) {
    const DamageCase& damage = GetParam();
    QTemporaryDir dir(temporaryFolderTemplate());
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    ASSERT_NO_FATAL_FAILURE(makeSalvageFile(path, damage.pageSize));
    std::vector<qint64> pages;
    if (damage.interior) {
        const std::vector<qint64> interior = treePages(path, damage.table, "internal");
        ASSERT_GE(interior.size(), 3u);
        pages.push_back(interior.at(interior.size() / 2));
    } else {
        const std::vector<qint64> leaves = treePages(path, damage.table, "leaf");
        ASSERT_GT(leaves.size(), 40u);
        for (const int place : damage.leaves)
            pages.push_back(leaves.at(leaves.size() / 2 + place));
    }
    std::map<QString, std::map<QString, QString>> made;
    for (const SalvagedTableShape& table : kSalvageTables)
        made[table.name] = allRows(path, table);
    for (const qint64 page : pages)
        ASSERT_NO_FATAL_FAILURE(overwritePage(path, page, damage.pageSize, damage.with));

    std::map<QString, std::map<QString, QString>> readable;
    for (const SalvagedTableShape& table : kSalvageTables)
        readable[table.name] = rowsReadByKey(path, table);
    ASSERT_LT(readable[damage.table].size(), size_t(kSalvageRows));
    ASSERT_GT(readable[damage.table].size(), 0u);
    const SalvagedTableShape& damaged = salvageTable(QLatin1String(damage.table));
    if (damage.interior && damaged.counted)
        readable = made;

    RepairReport report;
    {
        Database exclusive;
        exclusive.open(path, OpenMode::Exclusive);
        report = repairDatabase(exclusive);
    }
    // Every row the walk reads is kept as it was made. Rows with row ids are kept exactly so; a
    // table without them may keep more: a row on an interior page of its tree that a look-up
    // by key can't reach past damage below it, a read in the key's order reads.
    std::map<QString, std::map<QString, QString>> kept;
    for (const SalvagedTableShape& table : kSalvageTables) {
        kept[table.name] = allRows(path, table);
        EXPECT_EQ(missingOrChanged(kept[table.name], readable[table.name]), QStringList())
            << table.name;
        EXPECT_EQ(missingOrChanged(made[table.name], kept[table.name]), QStringList())
            << table.name;
        if (table.rowIds) {
            EXPECT_EQ(kept[table.name].size(), readable[table.name].size()) << table.name;
        }
    }

    if (damage.interior) {
        // A table without an index can't count what a damaged interior page covered, and lists
        // the rows of the leaves below it.
        if (damaged.counted) {
            EXPECT_TRUE(report.damagedTables.empty());
        } else {
            ASSERT_EQ(report.damagedTables.size(), 1u);
            EXPECT_EQ(report.damagedTables.front().lost, -1);
            EXPECT_TRUE(report.damagedTables.front().unreached);
            QStringList listed;
            for (const LostRow& row : report.lostRows)
                if (row.fromUnplacedLeaf && row.table == QLatin1String(damage.table))
                    listed << QString::number(row.id);
            QStringList notKept;
            for (const auto& [key, row] : made[damage.table])
                if (!kept[damage.table].contains(key))
                    notKept << key;
            listed.sort();
            notKept.sort();
            EXPECT_FALSE(notKept.isEmpty());
            EXPECT_EQ(listed, notKept);
        }
        return;
    }
    ASSERT_EQ(report.damagedTables.size(), 1u);
    const SalvagedTable& told = report.damagedTables.front();
    EXPECT_EQ(told.name, damage.table);
    EXPECT_EQ(told.kept, qint64(kept[damage.table].size()));
    EXPECT_EQ(told.lost, damaged.counted ? qint64(kSalvageRows - kept[damage.table].size()) : -1);
    EXPECT_EQ(told.unreached, damage.unreached);
    EXPECT_TRUE(QFile::exists(report.keptCopy));
    Database repaired;
    repaired.open(path);
    EXPECT_EQ(repaired.integrityCheck(), QStringList{"ok"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileRepair,
    ::testing::Values(
        DamageCase{"NoIndexGarbage", Database::kPageSize, "Memos", kTwoRuns, false,
                   Overwrite::Garbage, false},
        DamageCase{"NoIndexZeros", Database::kPageSize, "Memos", kTwoRuns, false, Overwrite::Zeros,
                   false},
        DamageCase{"WithIndex", Database::kPageSize, "Termine", kTwoRuns, false, Overwrite::Garbage,
                   false},
        DamageCase{"IdsFarApart", Database::kPageSize, "Weit", kTwoRuns, false, Overwrite::Garbage,
                   false},
        DamageCase{"NoIndexSmallPages", 1024, "Memos", kTwoRuns, false, Overwrite::Garbage, false},
        DamageCase{"InteriorPage", 1024, "Memos", {}, true, Overwrite::Garbage, false},
        DamageCase{"InteriorPageWithIndex", 1024, "Termine", {}, true, Overwrite::Zeros, false},
        DamageCase{
            "WithoutRowIds", Database::kPageSize, "Kuerzel", {0}, false, Overwrite::Garbage, true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.label); });

// The page size of a file whose header is gone is found from its pages, whatever it is, also
// where the file begins with many pages without cells (the empty tables of a new database) and
// its pages hold many rows of one table after them.
TEST(PageSizeOfAFileWithoutHeader, IsFoundFromItsPages) {
    for (const int pageSize : {512, 1024, 4096, 16384, 65536}) {
        SCOPED_TRACE(pageSize);
        QTemporaryDir dir(temporaryFolderTemplate());
        const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
        QString sql = QStringLiteral("PRAGMA page_size = %1; BEGIN;").arg(pageSize);
        for (int i = 0; i < 60; ++i)
            sql += QStringLiteral("CREATE TABLE empty%1 (a INTEGER, b TEXT);").arg(i);
        sql += QStringLiteral(
            "CREATE TABLE rows (a INTEGER PRIMARY KEY, b TEXT, c REAL); CREATE INDEX rowsB ON rows "
            "(b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
            "INSERT INTO rows SELECT i, 'row ' || i || ' ' || hex(randomblob(20)), i * 0.25 FROM "
            "n; COMMIT;");
        ASSERT_EQ(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(handle);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        bytes.replace(0, 512, QByteArray(512, '\0'));
        qint64 reads = 0;
        EXPECT_EQ(page_format::pageSizeFoundIn(
                      [&bytes](char* into, int length, qint64 offset) {
                          if (offset + length > bytes.size())
                              return false;
                          std::memcpy(into, bytes.constData() + offset, size_t(length));
                          return true;
                      },
                      bytes.size(), reads),
                  pageSize);
    }
}

}  // namespace
}  // namespace db::testing
