// Workstations on a network share that keep the pages they read across each other's commits
// and read again only those the records of the commits name: every total read and every
// addition made after the other's commits must hold all of them, whether the other left a
// record, left none, or its record was garbled or lost; and the records themselves lead
// from one state to another only commit by commit.
#include <QFile>
#include <QTemporaryDir>

#include "amounts_on_share.h"
#include "platform/db/file/change_record.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/plain_writer.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

FileState stateOf(std::uint32_t counter, char mark) {
    FileState state;
    state.version[3] = static_cast<char>(counter & 0xFF);
    state.version[2] = static_cast<char>(counter >> 8);
    state.version[7] = 9;  // nine pages
    state.mark = {mark, mark, mark, mark};
    return state;
}

ChangeRecord recordOf(FileState before, FileState after, std::vector<std::int64_t> offsets) {
    return ChangeRecord{before, after, 4096, std::move(offsets)};
}

TEST(ChangeRecords, LeadFromOneStateToAnotherOnlyCommitByCommit) {
    const FileState a = stateOf(1, 'a'), b = stateOf(2, 'b'), c = stateOf(3, 'c');
    const FileState bByOther = stateOf(2, 'a');  // the same commit count, no new mark
    const ChangeRecord ab = recordOf(a, b, {0, 4096});
    const ChangeRecord bc = recordOf(b, c, {0, 8192});
    struct Case {
        const char* what;
        std::vector<ChangeRecord> records;
        FileVersion to;
        std::optional<std::vector<std::int64_t>> offsets;
    };
    const std::vector<Case> cases = {
        {"one commit", {bc, ab}, b.version, std::vector<std::int64_t>{0, 4096}},
        {"two commits", {bc, ab}, c.version, std::vector<std::int64_t>{0, 4096, 0, 8192}},
        {"a commit without record between", {bc}, c.version, std::nullopt},
        {"no record leads there", {ab}, c.version, std::nullopt},
        {"two records from one state", {ab, recordOf(a, bByOther, {0})}, b.version, std::nullopt},
        {"a record of another commit from the state",
         {recordOf(bByOther, c, {0}), ab},
         c.version,
         std::nullopt},
    };
    for (const Case& test : cases) {
        const std::optional<ChangedPages> changed = changedBetween(test.records, a, test.to);
        ASSERT_EQ(changed.has_value(), test.offsets.has_value()) << test.what;
        if (changed) {
            EXPECT_EQ(changed->offsets, *test.offsets) << test.what;
        }
    }
    EXPECT_EQ(changedBetween({ab, bc}, a, c.version)->mark, c.mark);
}

TEST(ChangeRecords, AreReadBackWholeOrNotAtAll) {
    const ChangeRecord record = recordOf(stateOf(1, 'a'), stateOf(2, 'b'), {0, 4096, 40960});
    const std::string slot = encodeChangeRecord(record).value();
    ASSERT_EQ(slot.size(), size_t{kChangeSlotBytes});
    const std::optional<ChangeRecord> back = decodeChangeRecord(slot.data());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->before, record.before);
    EXPECT_EQ(back->after, record.after);
    EXPECT_EQ(back->offsets, record.offsets);
    for (const size_t at : {size_t{12}, size_t{60}, slot.size() - 100, slot.size() - 1}) {
        std::string garbled = slot;
        garbled[at] = static_cast<char>(garbled[at] ^ 0x20);
        EXPECT_FALSE(decodeChangeRecord(garbled.data())) << "byte " << at;
    }
    // A record half written over an older one.
    std::string torn = encodeChangeRecord(recordOf(stateOf(5, 'e'), stateOf(6, 'f'), {0})).value();
    torn.replace(0, 64, slot.substr(0, 64));
    EXPECT_FALSE(decodeChangeRecord(torn.data()));
    // More pages than a slot holds: no record.
    EXPECT_FALSE(encodeChangeRecord(recordOf(stateOf(1, 'a'), stateOf(2, 'b'),
                                             std::vector<std::int64_t>(kChangeSlotBytes / 8, 0))));
}

// The other workstation is this test program run again with these variables set.
constexpr const char* kOtherPathVariable = "VESK_TEST_RECORDS_DATABASE";
constexpr const char* kOtherSyncVariable = "VESK_TEST_RECORDS_SYNC";
constexpr const char* kOtherWritesVariable = "VESK_TEST_RECORDS_WRITES";
constexpr int kRows = 1500;
constexpr int kRounds = 6;
constexpr int kShareDelayMicroseconds = 1000;

// How the other workstation adds one to every row each round.
enum class OtherWrites {
    InTurn,            // in a transaction of its own, which leaves a record
    InTurnOrPlain,     // so, and every other round as an older copy of the program
    ThreeTimesInTurn,  // three such transactions in a row
};

QString word(const QString& sync, const char* what, int round) {
    return QStringLiteral("%1/%2-%3").arg(sync, QLatin1String(what)).arg(round);
}

void addOneInTurn(Database& db) {
    Transaction transaction(db);
    db.execute("UPDATE Amounts SET Amount = Amount + 1");
    transaction.commit();
}

// Runs only as the other workstation of the tests below: each round, once the test's
// workstation has written and read, adds to every row as it is told.
TEST(RecordsWorkstationProcess, AddsToEveryRowInTurn) {
    const QString path = qEnvironmentVariable(kOtherPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of PagesKeptAcrossCommits";
    const QString sync = qEnvironmentVariable(kOtherSyncVariable);
    const auto writes =
        static_cast<OtherWrites>(qEnvironmentVariableIntValue(kOtherWritesVariable));
    Database db;
    db.open(path);
    for (int round = 0; round < kRounds; ++round) {
        waitFor(word(sync, "mine", round));
        if (writes == OtherWrites::InTurnOrPlain && round % 2 == 1) {
            execPlain(path, "UPDATE Amounts SET Amount = Amount + 1");
        } else {
            const int times = writes == OtherWrites::ThreeTimesInTurn ? 3 : 1;
            for (int i = 0; i < times; ++i)
                addOneInTurn(db);
        }
        touch(word(sync, "added", round));
    }
}

// What becomes of the file of records after each of the other's turns.
enum class Records { Kept, Garbled, Removed };

struct Scenario {
    const char* what;
    OtherWrites writes;
    Records records;
    int addedByOther;  // to each row each round
};

class PagesKeptAcrossCommits : public AmountsOnShareTest<::testing::TestWithParam<Scenario>> {
  protected:
    PagesKeptAcrossCommits() : AmountsOnShareTest(kRows, kShareDelayMicroseconds) {}

    void spoilRecords(Records records) {
        QFile file(share_.path(QStringLiteral("vesk.mdb-changes")));
        if (records == Records::Removed) {
            file.remove();
        } else if (records == Records::Garbled) {
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            for (qsizetype at = 100; at < bytes.size(); at += kChangeSlotBytes)
                bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
            file.seek(0);
            file.write(bytes);
        }
    }
};

// Each adds one to every row after the other's additions and reads the total between: a
// page kept from before the other's commit and used after it would lose additions.
TEST_P(PagesKeptAcrossCommits, HoldEveryCommitOfTheOtherWorkstation) {
    const Scenario& scenario = GetParam();
    TestProcess other(QStringLiteral("RecordsWorkstationProcess.AddsToEveryRowInTurn"));
    other.setVariable(kOtherPathVariable, path_);
    other.setVariable(kOtherSyncVariable, sync_.path());
    other.setVariable(kOtherWritesVariable, QString::number(static_cast<int>(scenario.writes)));
    ASSERT_TRUE(other.start());

    int perRow = 0;
    for (int round = 0; round < kRounds; ++round) {
        addOneInTurn(db_);
        ++perRow;
        EXPECT_EQ(total(), double(perRow) * kRows) << "round " << round;
        touch(word(sync_.path(), "mine", round));
        waitFor(word(sync_.path(), "added", round));
        spoilRecords(scenario.records);
        perRow += scenario.addedByOther;
        EXPECT_EQ(total(), double(perRow) * kRows) << "round " << round;
    }
    EXPECT_TRUE(other.passes(60000));
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, PagesKeptAcrossCommits,
    ::testing::Values(Scenario{"AlternateWriters", OtherWrites::InTurn, Records::Kept, 1},
                      Scenario{"WriterWithoutRecord", OtherWrites::InTurnOrPlain, Records::Kept, 1},
                      Scenario{"GarbledRecords", OtherWrites::InTurn, Records::Garbled, 1},
                      Scenario{"MissingRecords", OtherWrites::InTurn, Records::Removed, 1},
                      Scenario{"SeveralCommitsBetweenReads", OtherWrites::ThreeTimesInTurn,
                               Records::Kept, 3}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace db::testing
