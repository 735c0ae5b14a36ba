// A part of the database file that the disk under the share can't read: every read there fails
// while the share answers every other call. The first failure there is told as the network,
// which it may well be; a read that fails there again while the share answers a read elsewhere
// is told as a part of the file that can't be read (3044), for a read and for a save alike,
// and nothing of such a save is in the file. Where the share answers nothing then, or once the
// part reads again, a failure there is the network's again.
#include <QFileInfo>

#include "amounts_on_share.h"
#include "platform/db/temp_database.h"

namespace db::testing {
namespace {

constexpr int kPartRows = 1500;
constexpr int kPartShareDelay = 100;

class AnUnreadablePart : public AmountsOnShareTest<> {
  protected:
    AnUnreadablePart() : AmountsOnShareTest(kPartRows, kPartShareDelay) {}

    int readError() {
        return errorNumber([&] { total(); });
    }
    int saveError() {
        return errorNumber([&] {
            Transaction transaction(db_);
            db_.execute("UPDATE Amounts SET Amount = 1");
            transaction.commit();
        });
    }
    // The sum of the amounts in the file behind the share.
    double stored() {
        Database behind;
        behind.open(share_.backingPath(QStringLiteral("vesk.mdb")));
        return behind.openRecordset("SELECT Sum(Amount) AS total FROM Amounts")
            .value("total")
            .toDouble();
    }
};

TEST_F(AnUnreadablePart, IsToldSoOnceItFailsAgainWhileTheShareAnswers) {
    const quint64 pages =
        QFileInfo(share_.backingPath(QStringLiteral("vesk.mdb"))).size() / Database::kPageSize;
    ASSERT_GT(pages, 4u);
    const struct {
        const char* what;
        quint64 page;  // from 0
    } parts[] = {{"the first page", 0}, {"a page of the table in the middle", pages / 2}};
    const QString told = jetErrorText(kErrUnreadablePart, path_);
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        // Nothing of the file in memory: the part is read from the share.
        db_.close();
        db_.open(path_);
        share_.failReadsOf(QStringLiteral("vesk.mdb"), part.page * Database::kPageSize,
                           Database::kPageSize);
        EXPECT_EQ(readError(), kErrUnreachable);
        try {
            total();
            ADD_FAILURE() << "read through a part that can't be read";
        } catch (const DbError& error) {
            EXPECT_EQ(error.number(), kErrUnreadablePart);
            EXPECT_EQ(error.text(), told);
        }
        EXPECT_EQ(saveError(), kErrUnreadablePart);
        EXPECT_EQ(stored(), 0.0);
        if (part.page == 0) {
            // The read right after the failed one, which asks whether the share answers
            // elsewhere, meets a share that drops.
            share_.failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), 1, 1,
                            SimulatedShare::Then::ShareDrops);
            EXPECT_EQ(readError(), kErrUnreachable);
            share_.fail(SimulatedShare::Fail::Off);
            share_.clearCallRules();
            EXPECT_EQ(readError(), kErrUnreadablePart);
        }
        // The part reads again: its next failure is a first one.
        share_.failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
        EXPECT_EQ(total(), 0.0);
        db_.close();
        db_.open(path_);
        share_.failReadsOf(QStringLiteral("vesk.mdb"), part.page * Database::kPageSize,
                           Database::kPageSize);
        EXPECT_EQ(readError(), kErrUnreachable);
        share_.failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
        EXPECT_EQ(total(), 0.0);
    }
}

}  // namespace
}  // namespace db::testing
