// A database on a network share that one workstation reads while another changes it: the
// pages read ahead after the other's commit are the committed ones, also around the
// reader's own commits, and for a workstation that writes in turn with the other.
#include <pthread.h>
#include <sched.h>
#include <sys/types.h>

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "amounts_on_share.h"
#include "platform/db/file/page_prefetch.h"
#include "platform/db/file/parallel_calls.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

// The other workstation is this test program run again with these variables set.
constexpr const char* kOtherPathVariable = "VESK_TEST_PREFETCH_DATABASE";
constexpr const char* kOtherSyncVariable = "VESK_TEST_PREFETCH_SYNC";
constexpr int kRows = 1500;
constexpr int kRounds = 5;
constexpr int kShareDelayMicroseconds = 1000;

QString word(const QString& sync, const char* what, int round) {
    return QStringLiteral("%1/%2-%3").arg(sync, QLatin1String(what)).arg(round);
}

// In the other workstation's process: opens the test's database and gives the folder of
// the barrier's files; elsewhere gives nothing.
QString openAsOther(Database& db) {
    const QString path = qEnvironmentVariable(kOtherPathVariable);
    if (path.isEmpty())
        return QString();
    db.open(path);
    return qEnvironmentVariable(kOtherSyncVariable);
}

// Runs only as the other workstation of the test below: each round, once the reader has
// read, gives every row the round's amount in one transaction.
TEST(PrefetchWorkstationProcess, ChangesEveryRowEachRound) {
    Database db;
    const QString sync = openAsOther(db);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the second process of PagesReadAhead";
    for (int round = 1; round <= kRounds; ++round) {
        waitFor(word(sync, "read", round - 1));
        db.execute("UPDATE Amounts SET Amount = ?", {round});
        touch(word(sync, "changed", round));
    }
}

// Runs only as the other workstation of the second test below: each round, once the
// test's workstation has written, adds one to every row.
TEST(PrefetchWorkstationProcess, AddsOneToEveryRowInTurn) {
    Database db;
    const QString sync = openAsOther(db);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the second process of PagesReadAhead";
    for (int round = 0; round < kRounds; ++round) {
        waitFor(word(sync, "mine", round));
        db.execute("UPDATE Amounts SET Amount = Amount + 1");
        touch(word(sync, "added", round));
    }
}

class PagesReadAhead : public AmountsOnShareTest<> {
  protected:
    PagesReadAhead() : AmountsOnShareTest(kRows, kShareDelayMicroseconds) {}

    void startOther(TestProcess& other) {
        other.setVariable(kOtherPathVariable, path_);
        other.setVariable(kOtherSyncVariable, sync_.path());
        ASSERT_TRUE(other.start());
    }
};

TEST_F(PagesReadAhead, AreThoseTheOtherWorkstationCommitted) {
    TestProcess other(QStringLiteral("PrefetchWorkstationProcess.ChangesEveryRowEachRound"));
    startOther(other);

    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(total(), double(round) * kRows) << "round " << round;
        // Now and then a commit of this workstation between the other's.
        if (round % 2 == 1)
            db_.execute("UPDATE Amounts SET Note = ? WHERE Kennummer = ?",
                        {QStringLiteral("read in round %1").arg(round), round + 1});
        touch(word(sync_.path(), "read", round));
        waitFor(word(sync_.path(), "changed", round + 1));
    }
    EXPECT_EQ(total(), double(kRounds) * kRows);
    EXPECT_TRUE(other.passes(60000));
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

// Each writes in turn after the other's commit: the pages its update reads ahead must hold
// the other's additions, or some would be lost.
TEST_F(PagesReadAhead, BeforeAnUpdateAreThoseTheOtherWorkstationCommitted) {
    TestProcess other(QStringLiteral("PrefetchWorkstationProcess.AddsOneToEveryRowInTurn"));
    startOther(other);

    for (int round = 0; round < kRounds; ++round) {
        db_.execute("UPDATE Amounts SET Amount = Amount + 1");
        touch(word(sync_.path(), "mine", round));
        waitFor(word(sync_.path(), "added", round));
    }
    EXPECT_EQ(total(), 2.0 * kRounds * kRows);
    EXPECT_TRUE(other.passes(60000));
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

// For as long as it lives, every thread of the process runs on one processor and the
// calling thread only when no other one wants it: the threads of the layer's pool that a
// call wakes run first, and take the calls the caller would otherwise make itself.
class PoolThreadsFirst {
  public:
    PoolThreadsFirst() {
        // The pool's threads are started now, at the ordinary priority they keep.
        callInParallel(8, 8, [](size_t) {});
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const pid_t thread = task.toInt();
            cpu_set_t before;
            if (sched_getaffinity(thread, sizeof before, &before) == 0 &&
                sched_setaffinity(thread, sizeof one, &one) == 0)
                pinned_.emplace_back(thread, before);
        }
        const sched_param idle{};
        idle_ = pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) == 0;
    }
    ~PoolThreadsFirst() {
        const sched_param normal{};
        if (idle_)
            pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
        for (const auto& [thread, before] : pinned_)
            sched_setaffinity(thread, sizeof before, &before);
    }
    PoolThreadsFirst(const PoolThreadsFirst&) = delete;
    PoolThreadsFirst& operator=(const PoolThreadsFirst&) = delete;

  private:
    std::vector<std::pair<pid_t, cpu_set_t>> pinned_;
    bool idle_ = false;
};

// The read of the change counter that a test fails, as the hook below places it: the share,
// the error, and the rule that counts the share's reads of the file since the save began.
struct CounterReadFailure {
    SimulatedShare* share = nullptr;
    int error = 0;
    int readsSeen = -1;
    std::atomic<bool> armed{false};
};
CounterReadFailure counterReadFailure;

// At the first read SQLite makes under the save's lock, the counter's: once the first page,
// read beside it, has been read, the share fails the next read of the file, the counter's.
void failTheCounterRead(LayerMoment moment) {
    CounterReadFailure& f = counterReadFailure;
    if (moment != LayerMoment::TimedReadStarts || !f.armed.exchange(false))
        return;
    QElapsedTimer waited;
    waited.start();
    while (f.share->callsSeen(f.readsSeen) == 0 && waited.elapsed() < 10000)
        QThread::usleep(100);
    f.share->failCallWith(f.error, SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), 1);
}

// After two commits of another connection, a workstation that kept its pages reads the file's
// change counter beside the records of those commits and the first page, on the threads of
// the layer's pool. When that read fails, the save that made it is told by the failed call's
// error (the network for EIO, a missing right for EACCES), whichever thread made the read,
// never with SQLite's words; nothing of it is saved, and the next save goes through.
TEST_F(PagesReadAhead, AFailedReadOfTheCounterBesideTheRecordsIsToldByItsError) {
    const struct {
        int callError;
        int told;
    } cases[] = {{EIO, kErrUnreachable}, {EACCES, kErrCannotOpen}};
    Database other;
    other.open(path_);
    const auto commitOther = [&other](int amount) {
        Transaction transaction(other);
        other.execute("UPDATE Amounts SET Amount = ? WHERE Kennummer = 1", {amount});
        transaction.commit();
    };
    setLayerHook(failTheCounterRead);
    const auto noHook = qScopeGuard([] { setLayerHook(nullptr); });
    for (const auto& test : cases) {
        SCOPED_TRACE(test.callError == EIO ? "EIO" : "EACCES");
        // The pages are kept, another's commit is followed by its record, and the one after it
        // is found with the records read beside the counter.
        EXPECT_EQ(total(), 0.0);
        commitOther(1);
        EXPECT_EQ(total(), 1.0);
        commitOther(0);
        counterReadFailure.share = &share_;
        counterReadFailure.error = test.callError;
        counterReadFailure.readsSeen =
            share_.failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), 0);
        counterReadFailure.armed = true;
        std::string told;
        const int error = errorNumber([&] {
            const PoolThreadsFirst poolFirst;
            try {
                Transaction transaction(db_);
                db_.execute("UPDATE Amounts SET Amount = 5 WHERE Kennummer = 2");
                transaction.commit();
            } catch (const DbError& failure) {
                told = failure.what();
                throw;
            }
        });
        EXPECT_FALSE(counterReadFailure.armed.exchange(false)) << "no read met the failure";
        share_.clearCallRules();
        EXPECT_EQ(error, test.told) << told;
        EXPECT_EQ(told.find("disk I/O error"), std::string::npos) << told;
        EXPECT_EQ(total(), 0.0);
        db_.execute("UPDATE Amounts SET Amount = 0 WHERE Kennummer = 2");
    }
}

}  // namespace
}  // namespace db::testing
