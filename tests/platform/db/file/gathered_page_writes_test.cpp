// The pages a commit writes to a slow database file are handed on together when SQLite
// syncs: what was committed is in the file, pages read back before the commit are those
// written, and a write that fails fails the commit and leaves the file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/db/file/page_prefetch.h"
#include "platform/db/file/wrapped_file.h"
#include "platform/db/temp_database.h"

namespace db::testing {
namespace {

constexpr int kRows = 3000;  // some hundred pages of 4 KB

// The system layer under the database file: every read waits a little, as on a share, and
// every write is counted or, while `failWrites` is set, fails.
std::atomic<bool> failWrites{false};
std::atomic<int> writeCalls{0};

sqlite3_vfs* systemVfs() {
    return sqlite3_vfs_find("unix");
}

int slowRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // all of it, signals or not
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xRead(f, buffer, amount, offset);
}

int countedWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    ++writeCalls;
    if (failWrites.load())
        return SQLITE_IOERR_WRITE;
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xWrite(f, data, amount, offset);
}

int closeBehind(sqlite3_file* file) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xClose(f);
}

int truncateBehind(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xTruncate(f, size);
}

const sqlite3_io_methods slowMethods = {
    1,
    closeBehind,
    slowRead,
    countedWrite,
    truncateBehind,
    forwardSync,
    forwardFileSize,
    forwardLock,
    forwardUnlock,
    forwardCheckReservedLock,
    forwardFileControl,
    forwardSectorSize,
    forwardDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int slowOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return systemVfs()->xOpen(systemVfs(), name, file, flags, outFlags);
    const int rc = openBehind(systemVfs(), name, file, sizeof(WrappedFile), flags, outFlags);
    if (rc == SQLITE_OK)
        file->pMethods = &slowMethods;
    return rc;
}

// The program's database file on top of the slow one.
int programOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags);

sqlite3_vfs slowVfs = [] {
    sqlite3_vfs vfs = *systemVfs();
    vfs.zName = "vesk-test-slow";
    vfs.szOsFile = static_cast<int>(sizeof(WrappedFile)) + systemVfs()->szOsFile;
    vfs.xOpen = slowOpen;
    vfs.pNext = nullptr;
    return vfs;
}();

sqlite3_vfs programVfs = [] {
    sqlite3_vfs vfs = slowVfs;
    vfs.zName = "vesk-test-prefetching-on-slow";
    vfs.szOsFile = prefetchingWrapperSize() + slowVfs.szOsFile;
    vfs.xOpen = programOpen;
    return vfs;
}();

int programOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return slowVfs.xOpen(&slowVfs, name, file, flags, outFlags);
    return openPrefetchingDatabase(&slowVfs, name, file, flags, outFlags);
}

class GatheredPageWrites : public ::testing::Test {
  protected:
    void SetUp() override {
        static const bool registered = sqlite3_vfs_register(&programVfs, 0) == SQLITE_OK;
        ASSERT_TRUE(registered);
        ASSERT_TRUE(dir_.isValid());
        makeFile("slow.db");
    }

    // A new file of the table's rows, written by a plain connection.
    void makeFile(const char* name) {
        path_ = dir_.filePath(QString::fromLatin1(name)).toStdString();
        sqlite3* plain = open(nullptr);
        ASSERT_EQ(run(plain,
                      "PRAGMA page_size = 4096; CREATE TABLE t (id INTEGER PRIMARY KEY, "
                      "body TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i "
                      "+ 1 FROM n WHERE i < 3000) INSERT INTO t SELECT i, "
                      "printf('%.1000c', 'a') FROM n;"),
                  SQLITE_OK);
        sqlite3_close(plain);
    }

    void TearDown() override { failWrites = false; }

    sqlite3* open(const char* vfs) const {
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &handle,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs),
                  SQLITE_OK);
        return handle;
    }

    static int run(sqlite3* handle, const char* sql) {
        return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
    }

    static long long count(sqlite3* handle, const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
        const long long n =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return n;
    }

    // A connection through the program's file on the slow one, having read every page once
    // (which makes the file known as slow).
    sqlite3* openSlow(int cachePages) const {
        sqlite3* handle = open(programVfs.zName);
        run(handle, ("PRAGMA cache_size = " + std::to_string(cachePages)).c_str());
        EXPECT_EQ(count(handle, "SELECT count(*) FROM t WHERE body LIKE 'a%'"), kRows);
        return handle;
    }

    QTemporaryDir dir_{temporaryFolderTemplate()};
    std::string path_;
};

// With a cache of 2,000 pages the commit writes them all at its end; with one of 20 SQLite
// writes pages in the middle of the transaction and reads some of them back.
TEST_F(GatheredPageWrites, ACommitIsInTheFileWhole) {
    for (const int cachePages : {2000, 20}) {
        makeFile(cachePages == 20 ? "small-cache.db" : "large-cache.db");
        sqlite3* handle = openSlow(cachePages);
        writeCalls = 0;
        ASSERT_EQ(run(handle,
                      "BEGIN; UPDATE t SET body = printf('%.1000c', 'b');"
                      "UPDATE t SET body = body || 'c' WHERE id % 7 = 0; COMMIT;"),
                  SQLITE_OK)
            << cachePages;
        if (cachePages == 2000) {
            // A run of pages that follow one another goes in writes of up to 31 pages of
            // 4 KB, instead of one for each of the some 750 pages.
            EXPECT_LT(writeCalls.load(), kRows / 4 / 10);
        }
        sqlite3_close(handle);
        sqlite3* plain = open(nullptr);
        EXPECT_EQ(count(plain, "SELECT count(*) FROM t WHERE body LIKE 'b%'"), kRows) << cachePages;
        EXPECT_EQ(count(plain, "SELECT count(*) FROM t WHERE body LIKE '%c'"), kRows / 7)
            << cachePages;
        EXPECT_EQ(count(plain,
                        "SELECT count(*) FROM pragma_integrity_check WHERE "
                        "integrity_check = 'ok'"),
                  1)
            << cachePages;
        sqlite3_close(plain);
    }
}

TEST_F(GatheredPageWrites, AWriteThatFailsFailsTheCommitAndChangesNothing) {
    sqlite3* handle = openSlow(2000);
    ASSERT_EQ(run(handle, "BEGIN; UPDATE t SET body = printf('%.1000c', 'b');"), SQLITE_OK);
    failWrites = true;
    EXPECT_NE(run(handle, "COMMIT"), SQLITE_OK);
    failWrites = false;
    sqlite3_close(handle);
    sqlite3* plain = open(nullptr);
    EXPECT_EQ(count(plain, "SELECT count(*) FROM t WHERE body LIKE 'a%'"), kRows);
    EXPECT_EQ(count(plain,
                    "SELECT count(*) FROM pragma_integrity_check WHERE "
                    "integrity_check = 'ok'"),
              1);
    sqlite3_close(plain);
}

}  // namespace
}  // namespace db::testing
