// The salvage of a large damaged file in a process whose memory is bound a little above what it
// holds before, far below the file's size: the salvage reads the file page by page and holds no
// more of it than its marks of each page and row, so it ends with every row that reads whole kept.
#include <sqlite3.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair/damaged_file_salvage.h"
#include "support/test_process.h"
#include "temp_database.h"

namespace db::testing {
namespace salvage_memory {

constexpr const char* kPathVariable = "VESK_TEST_BOUND_REPAIR_PATH";
constexpr int kRows = 160'000;
// What the process may take beyond what it holds as the salvage begins: SQLite's cache of the
// new file, bound to its default of 2 MB, and the marks the salvage keeps of each row and page.
constexpr qint64 kBudget = 24 << 20;

// The memory of the process's data now (its heap and private mappings), from the system.
qint64 dataInUse() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmData:"))
            return line.mid(7).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

// The second process of the test below: bound to its memory now and kBudget more, it salvages
// the file into a new one beside it.
TEST(BoundSalvageProcess, SalvagesTheFile) {
    const QString path = qEnvironmentVariable(kPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of SalvageOfALargeFile";
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QString into = path + QStringLiteral(".salvaged");
    Database::create(into);
    Database target;
    target.open(into);
    Connection& to = connectionOf(target);
    to.exec(QStringLiteral("PRAGMA cache_size = -2000"));
    const qint64 inUse = dataInUse();
    ASSERT_GT(inUse, 0);
    const rlimit bound{rlim_t(inUse + kBudget), rlim_t(inUse + kBudget)};
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &bound), 0);
    // The bound holds: the file whole would not fit.
    void* whole = std::malloc(size_t(damaged.size()));
    EXPECT_EQ(whole, nullptr);
    std::free(whole);
    DamagedFile file;
    file.name = path;
    file.size = damaged.size();
    file.read = [&damaged](char* into, int length, qint64 offset) {
        return damaged.seek(offset) && damaged.read(into, length) == length;
    };
    RepairReport report;
    to.begin();
    salvageDamagedFile(file, to, QString(), report, {});
    to.commit();
    ASSERT_EQ(report.damagedTables.size(), 1u);
    EXPECT_EQ(report.damagedTables.front().name, QStringLiteral("Termine"));
}

// A file of about 60 MB with a leaf zeroed, salvaged in a process whose memory is bound to 24 MB
// beyond what it holds before: the salvage ends, and every row but those of the zeroed leaf is
// kept, each as it was.
TEST(SalvageOfALargeFile, KeepsEveryRowInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator holds memory of its own and ends the "
                    "process where the bound refuses it, so the bound tells nothing there";
#endif
    QTemporaryDir dir(temporaryFolderTemplate());
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
    const QString sql =
        QStringLiteral(
            "PRAGMA page_size = %3; PRAGMA application_id = %1; BEGIN; CREATE TABLE Termine "
            "(Kennummer INTEGER PRIMARY "
            "KEY, Info TEXT, Datum DOUBLE); CREATE INDEX TermineDatum ON Termine (Datum); WITH "
            "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) INSERT INTO "
            "Termine SELECT i, 'Termin ' || i || ' ' || hex(randomblob(170)), 46000 + i / 40.0 "
            "FROM n; COMMIT;")
            .arg(Database::kApplicationId)
            .arg(kRows)
            .arg(Database::kPageSize);
    ASSERT_EQ(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* leaf = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT pageno, ncell FROM dbstat WHERE name = 'Termine' AND pagetype = "
                       "'leaf' ORDER BY path LIMIT 1 OFFSET 1000",
                       -1, &leaf, nullptr);
    ASSERT_EQ(sqlite3_step(leaf), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(leaf, 0);
    const qint64 cells = sqlite3_column_int64(leaf, 1);
    sqlite3_finalize(leaf);
    sqlite3_close(handle);
    ASSERT_GT(QFile(path).size(), 2 * kBudget);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek((page - 1) * Database::kPageSize));
        file.write(QByteArray(Database::kPageSize, '\0'));
    }

    TestProcess bound(QStringLiteral("BoundSalvageProcess.SalvagesTheFile"));
    bound.setVariable(QString::fromLatin1(kPathVariable), path);
    ASSERT_TRUE(bound.start());
    ASSERT_TRUE(bound.passes(300000));

    Database repaired;
    repaired.open(path + QStringLiteral(".salvaged"));
    EXPECT_EQ(repaired.integrityCheck(), QStringList{"ok"});
    Connection& rows = connectionOf(repaired);
    EXPECT_EQ(rows.scalar(QStringLiteral("SELECT count(*) FROM Termine")).integer, kRows - cells);
    EXPECT_EQ(rows.scalar(QStringLiteral("SELECT count(*) FROM Termine WHERE Info LIKE 'Termin ' "
                                         "|| Kennummer || ' %' AND length(Info) = 340 + "
                                         "length(Kennummer) + 8 AND Datum = 46000 + Kennummer / "
                                         "40.0"))
                  .integer,
              kRows - cells);
}

}  // namespace salvage_memory
}  // namespace db::testing
