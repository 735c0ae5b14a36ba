// A commit on a network share is reported as it ended. One whose pages did not all reach the
// file fails and leaves nothing of it, also where the write that failed was handed on by a
// call whose result SQLite ignores; one that is in the file is reported as saved, also when
// the share drops right after it, and is told once as saved before the drop. One whose end
// the drop hides is reported as such, never as failed.
#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "amounts_on_share.h"
#include "platform/db/connection.h"
#include "platform/db/temp_database.h"
#include "support/simulated_share.h"

namespace db::testing {
namespace {

constexpr int kRows = 1500;
constexpr int kShareDelayMicroseconds = 300;
const QString kFile = QStringLiteral("vesk.mdb");

class CommitOnShare : public AmountsOnShareTest<> {
  protected:
    CommitOnShare() : AmountsOnShareTest(kRows, kShareDelayMicroseconds) {}

    void SetUp() override {
        AmountsOnShareTest::SetUp();
        if (notSetUp())
            return;
        takeCommitSavedBeforeDrop();
    }

    // The amounts and rows in the file, as another workstation reads them.
    std::pair<double, double> stored() {
        Database other;
        other.open(path_);
        Recordset rs = other.openRecordset(
            "SELECT Sum(Amount) AS total, Count(*) AS n FROM Amounts", RecordsetType::ForwardOnly);
        EXPECT_EQ(other.integrityCheck(), QStringList{"ok"});
        return {rs.value("total").toDouble(), rs.value("n").toDouble()};
    }
};

// A transaction larger than SQLite's cache writes pages before its commit and takes them
// as written; the file layer gathers them and hands them on at SQLite's next call of
// another kind. Here that write fails.
struct LostWrite {
    const char* what;
    const char* statement;
    bool atCommit;  // the write fails at the commit, else in the statement
};

TEST_F(CommitOnShare, AWriteThatFailsFailsTheTransactionWhateverCallHandedItOn) {
    const std::vector<LostWrite> cases = {
        // The check that the file was not moved, which the commit makes first.
        {"the check before the commit", "UPDATE Amounts SET Amount = 7", true},
        // A size hint, which SQLite sends as the file grows and whose result it ignores.
        {"a size hint", "INSERT INTO Amounts (Amount, Note) SELECT 7, Note FROM Amounts", false},
    };
    for (const LostWrite& test : cases) {
        SCOPED_TRACE(test.what);
        connectionOf(db_).exec(QStringLiteral("PRAGMA cache_size = 4"));
        const int failed = errorNumber([&] {
            Transaction transaction(db_);
            if (!test.atCommit)
                share_.failNextWrites(1, kFile);
            db_.execute(test.statement);
            if (test.atCommit)
                share_.failNextWrites(1, kFile);
            transaction.commit();
        });
        EXPECT_NE(failed, 0);
        EXPECT_EQ(stored(), std::make_pair(0.0, double(kRows)));
        // The workstation goes on saving.
        db_.execute("UPDATE Amounts SET Amount = 1 WHERE Kennummer = 1");
        db_.execute("UPDATE Amounts SET Amount = 0 WHERE Kennummer = 1");
    }
}

// The share drops at the commit point, the deletion of the journal: with it, the deletion
// fails and whether the journal is still there can't be asked, so the commit may or may not
// have happened; right after it, the commit is in the file although SQLite could not give up
// its lock. Each for a transaction and for a statement in a transaction of its own.
struct DropAtCommit {
    SimulatedShare::Drop when;
    bool inTransaction;
    int error;
    double total;
};

TEST_F(CommitOnShare, IsReportedAsItEndedWhenTheShareDropsAtTheJournalsDeletion) {
    using Drop = SimulatedShare::Drop;
    for (const DropAtCommit& test :
         {DropAtCommit{Drop::InsteadOfUnlink, true, kErrSaveOutcomeUnknown, 0.0},
          DropAtCommit{Drop::AfterUnlink, true, 0, 30.0},
          DropAtCommit{Drop::InsteadOfUnlink, false, kErrSaveOutcomeUnknown, 0.0},
          DropAtCommit{Drop::AfterUnlink, false, 0, 30.0}}) {
        SCOPED_TRACE(test.when == Drop::AfterUnlink ? "after the deletion"
                                                    : "instead of the deletion");
        SCOPED_TRACE(test.inTransaction ? "a transaction" : "a statement on its own");
        const int error = errorNumber([&] {
            const char* update = "UPDATE Amounts SET Amount = 3 WHERE Kennummer <= 10";
            if (!test.inTransaction) {
                share_.dropAtNextUnlink(test.when);
                db_.execute(update);
                return;
            }
            Transaction transaction(db_);
            db_.execute(update);
            share_.dropAtNextUnlink(test.when);
            transaction.commit();
        });
        EXPECT_EQ(error, test.error);
        EXPECT_EQ(takeCommitSavedBeforeDrop(), test.error == 0);
        EXPECT_FALSE(takeCommitSavedBeforeDrop());
        EXPECT_EQ(errorNumber([&] { db_.execute("UPDATE Amounts SET Amount = 1"); }),
                  kErrUnreachable);
        share_.fail(SimulatedShare::Fail::Off);
        EXPECT_EQ(stored(), std::make_pair(test.total, double(kRows)));
        // The same workstation reads and saves again on a handle of its own.
        EXPECT_EQ(db_.openRecordset("SELECT Sum(Amount) AS total FROM Amounts",
                                    RecordsetType::ForwardOnly)
                      .value("total")
                      .toDouble(),
                  test.total);
        db_.execute("UPDATE Amounts SET Amount = 0");
        EXPECT_FALSE(takeCommitSavedBeforeDrop());
    }
}

// The deletion of the journal answers with an error: the layer asks at once, while the lock
// is still held, whether the journal is there. Gone: the commit is in the file and reported
// as saved before the drop; there: the commit failed, and the journal takes it back, told by
// the error of the deletion (the network for EIO, a missing right for EACCES), never by
// SQLite's words. When the share is down for that question, the commit is reported as one
// that may or may not be in the file, also where it is.
struct FailedDeletion {
    SimulatedShare::Deletion deletion;
    SimulatedShare::Then then;
    int refusedWith;  // the deletion's error: EIO, as a share's answer lost, or a refusal
    int error;
    double total;
};

TEST_F(CommitOnShare, AFailedDeletionOfTheJournalIsReportedAsTheJournalWasFound) {
    using Deletion = SimulatedShare::Deletion;
    using Then = SimulatedShare::Then;
    const auto failDeletion = [this](const FailedDeletion& test) {
        if (test.refusedWith == EIO) {
            share_.failNextUnlink(test.deletion, test.then);
            return;
        }
        share_.failCallWith(test.refusedWith, SimulatedShare::Call::Unlink,
                            QStringLiteral("vesk.mdb-journal"), 1, 1, test.then);
    };
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "a transaction" : "a statement on its own");
        for (const FailedDeletion& test :
             {FailedDeletion{Deletion::Done, Then::ShareStaysUp, EIO, 0, 30.0},
              FailedDeletion{Deletion::NotDone, Then::ShareStaysUp, EIO, kErrUnreachable, 0.0},
              FailedDeletion{Deletion::NotDone, Then::ShareStaysUp, EACCES, kErrCannotOpen, 0.0},
              FailedDeletion{Deletion::Done, Then::ShareDrops, EIO, kErrSaveOutcomeUnknown,
                             30.0}}) {
            SCOPED_TRACE(test.deletion == Deletion::Done ? "deleted" : "not deleted");
            SCOPED_TRACE(test.then == Then::ShareDrops ? "the share drops" : "the share stays up");
            SCOPED_TRACE(test.refusedWith == EIO ? "EIO" : "EACCES");
            std::string told;
            const int error = errorNumber([&] {
                try {
                    const char* update = "UPDATE Amounts SET Amount = 3 WHERE Kennummer <= 10";
                    if (!inTransaction) {
                        failDeletion(test);
                        db_.execute(update);
                        return;
                    }
                    Transaction transaction(db_);
                    db_.execute(update);
                    failDeletion(test);
                    transaction.commit();
                } catch (const DbError& failure) {
                    told = failure.what();
                    throw;
                }
            });
            EXPECT_EQ(error, test.error) << told;
            EXPECT_EQ(told.find("disk I/O error"), std::string::npos) << told;
            share_.clearCallRules();
            EXPECT_EQ(takeCommitSavedBeforeDrop(), test.error == 0);
            if (test.then == Then::ShareDrops) {
                EXPECT_EQ(errorNumber([&] { db_.execute("UPDATE Amounts SET Amount = 1"); }),
                          kErrUnreachable);
                share_.fail(SimulatedShare::Fail::Off);
            }
            EXPECT_EQ(stored(), std::make_pair(test.total, double(kRows)));
            // The same workstation reads what the file holds and saves again.
            EXPECT_EQ(total(), test.total);
            db_.execute("UPDATE Amounts SET Amount = 0");
            EXPECT_FALSE(takeCommitSavedBeforeDrop());
        }
    }
}

// A statement in a transaction of its own that is in the file although the share dropped at
// its end reports the rows it changed itself, as without the drop: not those a trigger
// changed, nor the row that an INSERT OR REPLACE took the place of.
struct CountedStatement {
    const char* sql;
    int rows;
};

TEST_F(CommitOnShare, AStatementSavedBeforeTheDropReportsTheRowsItChanged) {
    Connection& connection = connectionOf(db_);
    connection.exec("CREATE TABLE Updates (n INTEGER)");
    connection.exec("INSERT INTO Updates VALUES (0)");
    connection.exec(
        "CREATE TRIGGER CountUpdates AFTER UPDATE ON Amounts BEGIN UPDATE Updates SET "
        "n = n + 1; END");
    const CountedStatement statements[] = {
        {"UPDATE Amounts SET Amount = 3 WHERE Kennummer <= 10", 10},
        {"INSERT INTO Amounts (Amount, Note) SELECT 4, Note FROM Amounts WHERE Kennummer <= 5", 5},
        {"INSERT OR REPLACE INTO Amounts (Kennummer, Amount, Note) VALUES (1, 5, 'x')", 1},
        {"DELETE FROM Amounts WHERE Amount = 4", 5},
    };
    // The share drops right after the deletion, so that SQLite can't give its lock up; or
    // the deletion's answer is lost and the journal is found gone.
    const std::vector<std::pair<const char*, std::function<void()>>> drops = {
        {"after the deletion", [&] { share_.dropAtNextUnlink(SimulatedShare::Drop::AfterUnlink); }},
        {"the deletion's answer lost",
         [&] {
             share_.failNextUnlink(SimulatedShare::Deletion::Done,
                                   SimulatedShare::Then::ShareStaysUp);
         }},
    };
    for (const auto& [what, drop] : drops) {
        SCOPED_TRACE(what);
        for (const CountedStatement& statement : statements) {
            SCOPED_TRACE(statement.sql);
            drop();
            EXPECT_EQ(connection.exec(statement.sql), statement.rows);
            EXPECT_TRUE(takeCommitSavedBeforeDrop());
            share_.fail(SimulatedShare::Fail::Off);
        }
    }
    // Rows 2 to 10 hold 3, row 1 5: every statement is in the file, each trigger's count too.
    EXPECT_EQ(stored(), std::make_pair(32.0, double(kRows)));
    EXPECT_EQ(connection.scalar("SELECT n FROM Updates").integer, 20);
}

// A statement in a transaction of its own takes the read lock first: SQLite claims the
// byte that keeps new readers out, takes the read lock and gives the claim up again. When
// the share fails that release, SQLite reports the same error as for a lock it could not
// give up after a commit, but nothing was written: the statement is reported failed.
TEST_F(CommitOnShare, AStatementWhoseReadLockFailsBeforeItWritesIsReportedFailed) {
    constexpr quint64 kClaimByte = 0x40000000;  // where SQLite's locks begin in the file
    // A handle of its own, so that the statement takes its read lock afresh.
    db_.close();
    db_.open(path_);
    share_.failNextUnlockOf(kClaimByte, 1);
    const int error =
        errorNumber([&] { db_.execute("UPDATE Amounts SET Amount = 3 WHERE Kennummer <= 10"); });
    EXPECT_NE(error, 0);
    EXPECT_FALSE(takeCommitSavedBeforeDrop());
    EXPECT_EQ(stored(), std::make_pair(0.0, double(kRows)));
    // The workstation saves again on a handle of its own.
    db_.execute("UPDATE Amounts SET Amount = 3 WHERE Kennummer <= 10");
    EXPECT_EQ(stored(), std::make_pair(30.0, double(kRows)));
}

}  // namespace
}  // namespace db::testing
