// The share no longer takes the release of a workstation's write lock from the descriptor it
// was taken on (a server restart leaves the descriptor stale), while the workstation keeps a
// second connection open: within moments its locks are gone all the same, another workstation
// saves, and it saves again itself.
#include <gtest/gtest.h>
#include <time.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/file/page_prefetch.h"
#include "platform/db/file/system_handle.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

constexpr const char* kRefusedUnlockPath = "VESK_TEST_REFUSED_UNLOCK_DATABASE";
constexpr const char* kRefusedUnlockSync = "VESK_TEST_REFUSED_UNLOCK_SYNC";
// SQLite's lock of a writer: the pending and the reserved byte, given up together.
constexpr quint64 kWriteLockBytes = 0x40000000;
// Every save waits this long at most: well beyond the bound below, well below forever.
constexpr int kRefusedUnlockBusyTimeout = 4000;
constexpr qint64 kRefusedUnlockSavedWithin = 2'000'000;

// Microseconds of the system's monotonic clock, which all the processes share.
qint64 sharedClockMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

void saveNumbered(Database& db, int number) {
    Transaction transaction(db);
    db.execute("INSERT INTO Termine (Number) VALUES (?)", {number});
    transaction.commit();
}

// In the other workstation's process: opens the test's database in `db`, every save waiting
// kRefusedUnlockBusyTimeout at most, and gives the folder of the barriers; elsewhere gives
// nothing.
QString openAsStation(Database& db) {
    const QString path = qEnvironmentVariable(kRefusedUnlockPath);
    if (path.isEmpty())
        return QString();
    Database::setBusyTimeout(kRefusedUnlockBusyTimeout);
    db.open(path);
    return qEnvironmentVariable(kRefusedUnlockSync);
}

// Runs only as the other workstation: once told, saves, and writes when its save ended (its
// error number, 0 when saved).
TEST(RefusedUnlockStationProcess, SavesWhenTold) {
    Database db;
    const QString sync = openAsStation(db);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of ARefusedUnlock";
    meet(sync, QStringLiteral("open"), QStringLiteral("go"));
    const int error = errorNumber([&] { saveNumbered(db, 100); });
    const qint64 ended = sharedClockMicroseconds();
    std::printf("saved %d %lld\n", error, static_cast<long long>(ended));
    std::fflush(stdout);
    EXPECT_EQ(error, 0);
}

// A workstation's connection to a database on the simulated share, whose calls wait half a
// millisecond each; every save waits kRefusedUnlockBusyTimeout at most.
class ARefusedUnlock : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        share_->setDelay(500);
        path_ = share_->path(QStringLiteral("vesk.mdb"));
        Database::create(path_);
        Database::setBusyTimeout(kRefusedUnlockBusyTimeout);
        db_.open(path_);
    }
    void TearDown() override {
        db_.close();
        Database::setBusyTimeout(busyTimeout_);
    }
    // The other workstation, a process of its own on this database, told when to save through
    // the files of sync_; what it writes on its error channel shows in this test's output.
    void prepareOther(TestProcess& other) {
        other.setVariable(kRefusedUnlockPath, path_);
        other.setVariable(kRefusedUnlockSync, sync_.path());
        other.setChannelMode(QProcess::ForwardedErrorChannel);
    }

    const int busyTimeout_ = Database::busyTimeout();
    std::unique_ptr<SimulatedShare> share_;
    QTemporaryDir sync_;
    QString path_;
    Database db_;
};

// Rounds of the busy workstation's test, and where its other workstation leaves its answers.
constexpr int kBusyRounds = 20;

QString roundFile(const QString& sync, const char* what, int round) {
    return sync + QStringLiteral("/%1-%2").arg(QLatin1String(what)).arg(round);
}

// Runs only as the other workstation of the busy workstation's test: each round, once told,
// saves, and leaves a file that says how its save ended (its error number, 0 when saved) and
// when.
TEST(RefusedUnlockStationProcess, SavesWhenToldEachRound) {
    Database db;
    const QString sync = openAsStation(db);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of ARefusedUnlock";
    for (int round = 0; round < kBusyRounds; ++round) {
        waitFor(roundFile(sync, "go", round));
        const int error = errorNumber([&] { saveNumbered(db, 1000 + round); });
        const qint64 ended = sharedClockMicroseconds();
        const QString answer = roundFile(sync, "saved", round);
        {
            QFile file(answer + QStringLiteral(".part"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(error) + ' ' + QByteArray::number(ended));
        }
        ASSERT_TRUE(QFile::rename(answer + QStringLiteral(".part"), answer));
        EXPECT_EQ(error, 0);
    }
}

// Milliseconds, the median and the worst, of a list of microseconds.
std::string medianAndWorst(QList<qint64> micros) {
    std::sort(micros.begin(), micros.end());
    return std::to_string(micros.at(micros.size() / 2) / 1000) + " ms in the median, " +
           std::to_string(micros.last() / 1000) + " ms at worst";
}

// A refused release of the write lock (as below) while the workstation is busy, as a working
// program is: one connection reads back to back (its pages fetched again after each of the
// other's commits) and another saves one booking after the other, so that a moment when none
// of its handles holds a lock seldom comes. Within 2 s of the share's answer the other
// workstation has saved, every round, and so has this one; no save of either fails.
TEST_F(ARefusedUnlock, OfABusyWorkstationKeepsNobodyOutOnceTheShareAnswers) {
    db_.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG, Info TEXT(200))");
    {
        Transaction transaction(db_);
        for (int i = 0; i < 2000; ++i)
            db_.execute("INSERT INTO Termine (Number, Info) VALUES (?, ?)",
                        {i, QString(150, QLatin1Char('a' + i % 26))});
        transaction.commit();
    }

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::mutex saves;
    QList<qint64> ownSaves;  // when each save of this workstation's writer ended
    std::thread reading([&] {
        Database reader;
        reader.open(path_);
        while (!stop.load())
            if (errorNumber([&] { reader.openRecordset("SELECT Sum(Number) AS s FROM Termine"); }))
                ++failures;
    });
    std::thread writing([&] {
        Database writer;
        writer.open(path_);
        for (int n = 0; !stop.load(); ++n) {
            if (errorNumber([&] { saveNumbered(writer, n); }) != 0) {
                ++failures;
                continue;
            }
            const std::lock_guard lock(saves);
            ownSaves << sharedClockMicroseconds();
        }
    });
    const auto joinThreads = qScopeGuard([&] {
        stop = true;
        reading.join();
        writing.join();
    });

    TestProcess other(QStringLiteral("RefusedUnlockStationProcess.SavesWhenToldEachRound"));
    prepareOther(other);
    ASSERT_TRUE(other.start());

    QList<qint64> othersSaved;
    QList<qint64> ownSaved;
    for (int round = 0; round < kBusyRounds; ++round) {
        qint64 refused = 0;
        {
            Transaction transaction(db_);
            db_.execute("INSERT INTO Termine (Number) VALUES (?)", {-round});
            touch(roundFile(sync_.path(), "go", round));
            share_->refuseUnlocksOf(kWriteLockBytes, 2);
            refused = sharedClockMicroseconds();
            EXPECT_EQ(errorNumber([&] { transaction.commit(); }), 0);
        }
        const QString answer = roundFile(sync_.path(), "saved", round);
        waitFor(answer);
        QFile file(answer);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> fields = file.readAll().split(' ');
        EXPECT_EQ(fields.value(0).toInt(), 0) << "round " << round;
        othersSaved << fields.value(1).toLongLong() - refused;
        // This workstation's next save after the refusal.
        for (bool saved = false; !saved; QThread::usleep(200)) {
            const std::lock_guard lock(saves);
            saved = !ownSaves.isEmpty() && ownSaves.last() > refused;
            if (saved)
                ownSaved << *std::upper_bound(ownSaves.begin(), ownSaves.end(), refused) - refused;
            ASSERT_LT(sharedClockMicroseconds() - refused, 60'000'000)
                << "this workstation no longer saves";
        }
    }
    EXPECT_TRUE(other.passes(60000));
    std::printf("the other workstation saved %s after the share's answer, this one %s\n",
                medianAndWorst(othersSaved).c_str(), medianAndWorst(ownSaved).c_str());
    for (const qint64 saved : othersSaved)
        EXPECT_LT(saved, kRefusedUnlockSavedWithin);
    for (const qint64 saved : ownSaved)
        EXPECT_LT(saved, kRefusedUnlockSavedWithin);
    EXPECT_EQ(failures.load(), 0);
}

// Runs only as the other workstation of the long read's test: once told, begins a save (takes
// the writer's lock) and says how that went (its error number, 0 when begun); once told again,
// saves and says how that ended.
TEST(RefusedUnlockStationProcess, BeginsASaveWhenTold) {
    Database db;
    const QString sync = openAsStation(db);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of ARefusedUnlock";
    meet(sync, QStringLiteral("open"), QStringLiteral("go"));
    std::unique_ptr<Transaction> transaction;
    const int began = errorNumber([&] { transaction = std::make_unique<Transaction>(db); });
    touch(sync + QStringLiteral("/began-") + QString::number(began));
    ASSERT_EQ(began, 0);
    waitFor(sync + QStringLiteral("/save"));
    const int saved = errorNumber([&] {
        db.execute("INSERT INTO Termine (Number) VALUES (100)");
        transaction->commit();
    });
    touch(sync + QStringLiteral("/saved-") + QString::number(saved));
}

// The release of the write lock (that of a save rolled back) is refused while a long read of
// the workstation is under way: the renewal that is then due does not wait for the read's end
// but comes in between two of its calls, so that the other workstation takes the writer's
// lock meanwhile; the read goes on to its last row as if nothing had happened; once it ends,
// the other workstation saves, and so does this one, on every connection.
TEST_F(ARefusedUnlock, OfASaveRolledBackLetsTheOthersInDuringALongRead) {
    constexpr int kRows = 2000;
    db_.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG, Info TEXT(200))");
    {
        Transaction transaction(db_);
        for (int i = 0; i < kRows; ++i)
            db_.execute("INSERT INTO Termine (Number, Info) VALUES (?, ?)",
                        {i, QString(150, QLatin1Char('a' + i % 26))});
        transaction.commit();
    }
    TestProcess other(QStringLiteral("RefusedUnlockStationProcess.BeginsASaveWhenTold"));
    prepareOther(other);
    ASSERT_TRUE(other.start());
    waitFor(sync_.filePath(QStringLiteral("open")));

    Database reader;
    reader.open(path_);
    {
        // The read holds the file's read lock from its first row to its last.
        Statement rows(connectionOf(reader),
                       QStringLiteral("SELECT Number, Info FROM Termine ORDER BY Kennummer"));
        ASSERT_TRUE(rows.step());
        qint64 sum = rows.column(0).integer;
        int read = 1;
        {
            Transaction refused(db_);
            share_->refuseUnlocksOf(kWriteLockBytes, 2);
        }
        EXPECT_GT(share_->unlocksRefused(), 0u);
        touch(sync_.filePath(QStringLiteral("go")));
        waitFor(sync_.filePath(QStringLiteral("began-0")), 3 * kRefusedUnlockBusyTimeout);
        while (rows.step()) {
            sum += rows.column(0).integer;
            EXPECT_EQ(rows.column(1).text, QString(150, QLatin1Char('a' + read % 26)));
            ++read;
        }
        EXPECT_EQ(read, kRows);
        EXPECT_EQ(sum, qint64(kRows) * (kRows - 1) / 2);
    }
    touch(sync_.filePath(QStringLiteral("save")));
    waitFor(sync_.filePath(QStringLiteral("saved-0")));
    EXPECT_TRUE(other.passes(60000));
    for (Database* connection : {&db_, &reader})
        EXPECT_EQ(errorNumber([&] { saveNumbered(*connection, 2); }), 0);
    EXPECT_EQ(reader.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(),
              kRows + 3);
}

// A lock of this workstation's own that the share would not let go of refuses its other
// connections too, until the handles are renewed: a save of one of them that gives up waiting
// meanwhile is told as the network folder, never as a lock of another workstation, which it
// is not. Once the handles are renewed, every connection saves.
TEST_F(ARefusedUnlock, KeptByTheShareIsNeverToldAsAnotherWorkstationsLock) {
    db_.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG)");
    Database second;
    second.open(path_);
    EXPECT_EQ(second.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 0);
    // Once the share has refused the release, the second connection saves, and gives up long
    // before the handles are renewed.
    int error = -1;
    std::string told;
    std::thread saving([&] {
        while (share_->unlocksRefused() == 0)
            QThread::usleep(200);
        connectionOf(second).setTimeout(100);
        error = errorNumber([&] {
            try {
                saveNumbered(second, 2);
            } catch (const DbError& failure) {
                told = failure.what();
                throw;
            }
        });
        connectionOf(second).setTimeout(kRefusedUnlockBusyTimeout);
    });
    {
        Transaction transaction(db_);
        db_.execute("INSERT INTO Termine (Number) VALUES (1)");
        share_->refuseUnlocksOf(kWriteLockBytes, 2);
        EXPECT_EQ(errorNumber([&] { transaction.commit(); }), 0);
    }
    saving.join();
    EXPECT_EQ(error, kErrUnreachable) << told;
    EXPECT_EQ(told.find("another workstation"), std::string::npos) << told;
    for (Database* connection : {&db_, &second})
        EXPECT_EQ(errorNumber([&] { saveNumbered(*connection, 3); }), 0);
    EXPECT_EQ(second.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 3);
}

TEST_F(ARefusedUnlock, OfTheWriteLockKeepsNobodyOutOnceTheShareAnswers) {
    db_.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG)");
    // A second connection of this workstation, idle (a second window, the SQL console).
    Database second;
    second.open(path_);
    EXPECT_EQ(second.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 0);

    TestProcess other(QStringLiteral("RefusedUnlockStationProcess.SavesWhenTold"));
    prepareOther(other);
    ASSERT_TRUE(other.start());
    waitFor(sync_.filePath(QStringLiteral("open")));

    // This workstation writes; the other one asks to save meanwhile and waits for it.
    int error = -1;
    qint64 refused = 0;
    {
        Transaction transaction(db_);
        db_.execute("INSERT INTO Termine (Number) VALUES (1)");
        touch(sync_.filePath(QStringLiteral("go")));
        share_->refuseUnlocksOf(kWriteLockBytes, 2);
        refused = sharedClockMicroseconds();
        error = errorNumber([&] { transaction.commit(); });
    }
    // The save is in the file: only the release of its lock was refused.
    EXPECT_EQ(error, 0);
    EXPECT_GT(share_->unlocksRefused(), 0u);

    EXPECT_TRUE(other.passes(30000));
    int otherError = -1;
    long long otherEnded = 0;
    for (const QByteArray& line : other.process().readAllStandardOutput().split('\n'))
        if (std::sscanf(line.constData(), "saved %d %lld", &otherError, &otherEnded) == 2)
            break;
    EXPECT_EQ(otherError, 0);
    EXPECT_LT(otherEnded - refused, kRefusedUnlockSavedWithin);

    // This workstation saves again, on both connections.
    EXPECT_EQ(errorNumber([&] { saveNumbered(db_, 2); }), 0);
    EXPECT_EQ(errorNumber([&] { saveNumbered(second, 3); }), 0);
    EXPECT_EQ(db_.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 4);
}

// Two connections of a workstation to a database of its own on a simulated share, the second
// having read its empty Termine.
struct TwoConnections {
    SimulatedShare share;
    Database db;
    Database second;

    void open() {
        const QString path = share.path(QStringLiteral("vesk.mdb"));
        Database::create(path);
        db.open(path);
        db.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG)");
        second.open(path);
        EXPECT_EQ(second.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(),
                  0);
    }
    // Saves a row on the first connection while the share refuses the release of its write
    // lock and fails `failedOpens` opens of the file from the first reopen on (the first open
    // is that of the connection's new handle; the renewal's come after); gives how many failed.
    quint64 saveWithReopensFailing(int failedOpens) {
        Transaction transaction(db);
        db.execute("INSERT INTO Termine (Number) VALUES (1)");
        share.refuseUnlocksOf(kWriteLockBytes, 2);
        const int rule =
            share.failCall(SimulatedShare::Call::Open, QStringLiteral("vesk.mdb"), 2, failedOpens);
        EXPECT_EQ(errorNumber([&] { transaction.commit(); }), 0);
        return share.callsFailed(rule);
    }
};

// The other connection of the workstation reopens its handle in place where the share refuses
// the release for good; where that reopen fails, or comes back only to be read, the calls on
// that handle fail, are counted among its failed calls (a check of the file takes none of them
// for damage), and the next save is told as the network folder out of reach; once the share
// opens the file again as before, every connection saves.
TEST(ARenewedHandle, ThatCantReopenTheFileFailsItsCallsAsTheNetwork) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct {
        const char* what;
        int failedOpens;  // from the first reopen on; one: it comes back only to be read
    } reopens[] = {{"fails", 100}, {"comes back read-only", 1}};
    for (const auto& reopen : reopens) {
        SCOPED_TRACE(reopen.what);
        TwoConnections two;
        ASSERT_TRUE(two.share.mounted());
        two.open();
        SimulatedShare& share = two.share;
        Database& db = two.db;
        Database& second = two.second;
        const FailedCalls before = [&] {
            FailedCalls calls;
            sqlite3_file_control(connectionOf(second).handle(), "main", kFailedCallsControl,
                                 &calls);
            return calls;
        }();
        ASSERT_GE(two.saveWithReopensFailing(reopen.failedOpens), 1u)
            << "no reopen met the failure";
        if (reopen.failedOpens > 1) {
            sqlite3* handle = connectionOf(second).handle();
            EXPECT_NE(
                sqlite3_exec(handle, "SELECT Count(*) FROM Termine", nullptr, nullptr, nullptr),
                SQLITE_OK);
            FailedCalls after;
            sqlite3_file_control(handle, "main", kFailedCallsControl, &after);
            EXPECT_GT(after.count(), before.count());
            for (Database* connection : {&db, &second})
                EXPECT_EQ(errorNumber([&] { saveNumbered(*connection, 2); }), kErrUnreachable);
        }
        share.clearCallRules();
        for (Database* connection : {&db, &second})
            EXPECT_EQ(errorNumber([&] { saveNumbered(*connection, 3); }), 0);
    }
}

// The moment of the test below: the first time a call can't open its handle again, the share
// opens the file again, and another thread renews the handles on the path (its commit's release
// is refused), which opens that handle meanwhile.
struct ReopenedMeanwhile {
    SimulatedShare* share = nullptr;
    Database* committer = nullptr;
    std::atomic<bool> armed{false};
};
ReopenedMeanwhile reopenedMeanwhile;

void renewMeanwhile(LayerMoment moment) {
    ReopenedMeanwhile& r = reopenedMeanwhile;
    if (moment != LayerMoment::ReopenFailed || !r.armed.exchange(false))
        return;
    r.share->clearCallRules();
    std::thread renewing([&r] {
        Transaction transaction(*r.committer);
        r.committer->execute("INSERT INTO Termine (Number) VALUES (7)");
        r.share->refuseUnlocksOf(kWriteLockBytes, 2);
        // Returns once its own handle is opened again: after the renewal.
        EXPECT_EQ(errorNumber([&] { transaction.commit(); }), 0);
    });
    renewing.join();
}

// A call whose handle a renewal closed and could not open again, and that can't open it
// either, is answered as the file out of reach, also where another thread's renewal opens the
// handle right after: it never goes on to the file without the path's calls held, under which
// a later renewal could close the descriptor while it runs.
TEST(ARenewedHandle, ThatCantBeOpenedAgainAnswersItsCallAlsoWhenAnotherThreadOpensIt) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TwoConnections two;
    ASSERT_TRUE(two.share.mounted());
    two.open();
    SimulatedShare& share = two.share;
    Database& db = two.db;
    Database& second = two.second;
    ASSERT_GE(two.saveWithReopensFailing(100), 1u) << "no reopen met the failure";
    reopenedMeanwhile.share = &share;
    reopenedMeanwhile.committer = &db;
    reopenedMeanwhile.armed = true;
    setLayerHook(renewMeanwhile);
    const auto noHook = qScopeGuard([] { setLayerHook(nullptr); });
    EXPECT_EQ(errorNumber([&] { second.openRecordset("SELECT Count(*) AS n FROM Termine"); }),
              kErrUnreachable);
    EXPECT_FALSE(reopenedMeanwhile.armed.load()) << "no call met its handle closed";
    share.clearCallRules();
    for (Database* connection : {&db, &second})
        EXPECT_EQ(errorNumber([&] { saveNumbered(*connection, 3); }), 0);
    EXPECT_EQ(second.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 4);
}

}  // namespace
}  // namespace db::testing
