#include "platform/db/parallel_read.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "file/amounts_on_share.h"
#include "platform/db/connection.h"
#include "platform/db/file/page_prefetch.h"
#include "platform/db/shared_read.h"
#include "support/simulated_share.h"
#include "temp_database.h"

namespace db::testing {
namespace {

class ParallelReadTest : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute("CREATE TABLE Notizen (Kennummer COUNTER, Text TEXT(20))");
        db_.execute("INSERT INTO Notizen (Text) VALUES ('eins')");
    }

    static int count(Database& database) {
        return static_cast<int>(
            database.openRecordset("SELECT Count(*) AS n FROM Notizen").value("n").toDouble());
    }
};

TEST_F(ParallelReadTest, TheSecondConnectionReadsWhatTheFirstSeesAndGivesUpWhenItWouldWait) {
    // However long a connection waits for a lock by default, the second does not wait.
    const int before = Database::busyTimeout();
    Database::setBusyTimeout(60000);
    ParallelRead parallel(db_);
    Database::setBusyTimeout(before);
    ASSERT_TRUE(parallel.isOpen());

    SharedRead shared(db_);
    EXPECT_EQ(count(db_), 1);
    int first = 0;
    int second = 0;
    EXPECT_TRUE(
        parallel.run([&](Database& other) { second = count(other); }, [&] { first = count(db_); }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // A connection that does not wait, opened first: once the other workstation below claims
    // the write lock, opening one would wait until that claim ends.
    Database probe = otherConnection();
    connectionOf(probe).setTimeout(0);
    // Another workstation saves (through plain SQLite, which keeps its claim on the write
    // lock while it waits): it waits for the first connection's lock, and holds off new
    // ones meanwhile (for some seconds at most, then it gives up and the second could read).
    // Should anything below throw, the thread is joined, not left to end the program.
    enum class Save { Waiting, Saved, Failed };
    std::atomic<Save> save{Save::Waiting};
    std::jthread saving([&] {
        sqlite3* other = nullptr;
        bool saved = sqlite3_open_v2(QFile::encodeName(path_).constData(), &other,
                                     SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        if (saved) {
            sqlite3_busy_timeout(other, 10000);
            saved = sqlite3_exec(other,
                                 "BEGIN IMMEDIATE; INSERT INTO Notizen (Text) VALUES ('zwei'); "
                                 "COMMIT",
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        sqlite3_close(other);
        save = saved ? Save::Saved : Save::Failed;
    });
    // Its commit holds off the connection that does not wait.
    while (save == Save::Waiting && errorNumber([&] { count(probe); }) == 0) {
        std::this_thread::yield();
    }
    second = 0;
    EXPECT_FALSE(
        parallel.run([&](Database& other) { second = count(other); }, [&] { first = count(db_); }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(save, Save::Waiting);
    shared.end();
    saving.join();
    EXPECT_EQ(save, Save::Saved);
    EXPECT_EQ(count(db_), 2);
}

TEST_F(ParallelReadTest, OnlyTheFirstPartRunsWithoutASecondConnectionOrAHeldLock) {
    bool secondRan = false;
    bool firstRan = false;
    const auto runs = [&](ParallelRead& parallel) {
        secondRan = firstRan = false;
        return parallel.run([&](Database&) { secondRan = true; }, [&] { firstRan = true; });
    };
    {
        // No read lock held by the first: the second would read another state of the file.
        ParallelRead parallel(db_);
        ASSERT_TRUE(parallel.isOpen());
        EXPECT_FALSE(runs(parallel));
        EXPECT_TRUE(firstRan);
        EXPECT_FALSE(secondRan);
    }
    // While the first holds its lock, nothing is opened: an open would wait for it (were
    // it to wait, the test would not end).
    const int before = Database::busyTimeout();
    Database::setBusyTimeout(24 * 3600 * 1000);
    {
        SharedRead shared(db_);
        count(db_);
        ParallelRead parallel(db_);
        EXPECT_FALSE(parallel.isOpen());
        EXPECT_FALSE(runs(parallel));
        EXPECT_TRUE(firstRan);
        EXPECT_FALSE(secondRan);
    }
    db_.close();
    Database alone;
    alone.open(path_, OpenMode::Exclusive);
    EXPECT_FALSE(ParallelRead(alone).isOpen());
    Database::setBusyTimeout(before);
}

TEST_F(ParallelReadTest, ErrorsOfEitherPart) {
    ParallelRead parallel(db_);
    SharedRead shared(db_);
    count(db_);
    EXPECT_FALSE(
        parallel.run([](Database& other) { other.openRecordset("SELECT * FROM Nix"); }, [] {}));
    bool secondEnded = false;
    EXPECT_THROW(parallel.run([&](Database& other) { secondEnded = count(other) == 1; },
                              [] { throw std::runtime_error("first"); }),
                 std::runtime_error);
    EXPECT_TRUE(secondEnded);
    // The second connection reads on after either.
    EXPECT_TRUE(parallel.run([](Database& other) { count(other); }, [] {}));
}

// A second connection starts with nothing cached: on a slow file it is opened for the first
// run on a connection only, as the first keeps the pages read then; on a local disk always.
TEST(ParallelReadOnAShare, OpensASecondConnectionOnlyWhileTheFirstHasNothingKept) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    Database onShare;
    const QString path = share.path(QStringLiteral("vesk.mdb"));
    createAmountsOnShare(share, onShare, path, 1500, 300);
    // Reads from the file measure how long it takes.
    onShare.open(path);
    onShare.openRecordset("SELECT Sum(Amount) AS total FROM Amounts", RecordsetType::ForwardOnly);
    EXPECT_TRUE(ParallelRead(onShare).isOpen());
    EXPECT_FALSE(ParallelRead(onShare).isOpen());
    // Another connection to the file begins with nothing kept.
    Database other;
    other.open(path);
    other.openRecordset("SELECT Sum(Amount) AS total FROM Amounts", RecordsetType::ForwardOnly);
    EXPECT_TRUE(ParallelRead(other).isOpen());
}

TEST_F(ParallelReadTest, OnALocalDiskEveryRunHasASecondConnection) {
    count(db_);
    EXPECT_TRUE(ParallelRead(db_).isOpen());
    EXPECT_TRUE(ParallelRead(db_).isOpen());
}

// Reads of the file made late, as on a busy machine or a share.
std::atomic<int> lateReads{0};

void makeReadsLate(LayerMoment moment) {
    if (moment == LayerMoment::TimedReadStarts && lateReads > 0) {
        --lateReads;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST_F(ParallelReadTest, ALateReadNowAndThenLeavesALocalDiskFastReadsLateInARowMakeItSlow) {
    setLayerHook(makeReadsLate);
    for (int round = 0; round < 3; ++round) {
        lateReads = 1;
        count(db_);
        EXPECT_EQ(lateReads, 0);
        EXPECT_TRUE(ParallelRead(db_).isOpen());
    }
    // Read by read as slow as a share: as there, only the first run still has one.
    lateReads = 1000;
    count(db_);
    count(db_);
    EXPECT_TRUE(ParallelRead(db_).isOpen());
    EXPECT_FALSE(ParallelRead(db_).isOpen());
    lateReads = 0;
    setLayerHook(nullptr);
}

}  // namespace
}  // namespace db::testing
