#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "booking/booking_fixture.h"
#include "booking/grid_writes.h"
#include "booking/save_termin.h"
#include "booking/termin_statement.h"
#include "persons/person_record.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/vb/clock.h"
#include "support/file_barrier.h"
#include "support/test_process.h"

// Two workstations working in the calendar grid on one file at once: this test program
// runs again as the second workstation.
namespace {

constexpr const char* kRoleVariable = "VESK_GRID_ROLE";
constexpr const char* kPathVariable = "VESK_GRID_DATABASE";
constexpr const char* kSyncVariable = "VESK_GRID_SYNC";

constexpr int kRounds = 60;
constexpr vb::OleDate kSlot = 15.0 / 1440;

vb::OleDate day() {
    return vb::toOleDate(QDate(2027, 6, 2));
}
vb::OleDate target(int round) {
    return day() + 8.0 / 24 + round * kSlot;
}

// The row as a fill on this workstation shows it.
booking::SeenRow shown(db::Database& database, qint32 id) {
    return {id, booking::GetTerminEditDate(database, id)};
}

// Each workstation's own appointments (rows 1..kRounds for the first, kRounds+1.. for the
// second) sit on its own resource, one day later; round r drops its one onto the free
// slot r of resource 3.
int drops(db::Database& database, int firstId, int resource) {
    int won = 0;
    for (int round = 0; round < kRounds; ++round) {
        booking::DropRequest request;
        request.ids = {firstId + round};
        request.shown = {shown(database, firstId + round)};
        request.offset = target(round) - (target(round) + 1);
        request.oldResource = resource;
        request.newResource = 3;
        request.now = vb::Now();
        request.who = "WS";
        const booking::BookingResult result = booking::DropTermine(database, request);
        EXPECT_NE(result.outcome, booking::Outcome::Failed) << result.reason.toStdString();
        won += result.done() ? 1 : 0;
    }
    return won;
}

// Marks the same appointments present; counts the marks whose own arrival stayed.
int marks(db::Database& database, int firstId, qint32 arrivalBase) {
    int own = 0;
    for (int round = 0; round < kRounds; ++round) {
        const booking::PresenceResult result =
            booking::SetPresenceMark(database, firstId + round, 1, arrivalBase + round);
        EXPECT_TRUE(result.done()) << result.reason.toStdString();
        own += result.arrival == arrivalBase + round ? 1 : 0;
    }
    return own;
}

// Round r gives person 12 (or, with `ownPerson`, person 1000 + r) to placeholder r + 1.
int assigns(db::Database& database, bool ownPerson) {
    int won = 0;
    for (int round = 0; round < kRounds; ++round) {
        const booking::BookingResult result = booking::AssignPerson(
            database, round + 1, 0, ownPerson ? 1000 + round : 12, false, vb::Now());
        EXPECT_NE(result.outcome, booking::Outcome::Failed) << result.reason.toStdString();
        won += result.done() ? 1 : 0;
    }
    return won;
}

// The placeholders as an appointment window's collision display showed them, free.
QList<booking::SeenRow> placeholdersShown(db::Database& database) {
    QList<booking::SeenRow> rows;
    for (int round = 0; round < kRounds; ++round)
        rows << shown(database, round + 1);
    return rows;
}

// Round r saves an appointment of person 13 over placeholder r + 1, as an appointment
// window whose collision display showed the placeholder free and had it overbooked.
int blocks(db::Database& database, const QList<booking::SeenRow>& placeholders) {
    int won = 0;
    for (int round = 0; round < kRounds; ++round) {
        booking::TerminFields fields;
        fields.patId = 13;
        fields.typeId = BookingFixture::kPlaceholderType;
        fields.resourceIds = {1};
        booking::SaveRequest request;
        request.parts = booking::BuildTerminSQL(fields, vb::Now(), QString());
        request.begin = target(round);
        request.end = target(round) + kSlot;
        request.typeSelected = true;
        request.consent.shown = {placeholders.at(round)};
        request.now = vb::Now();
        const booking::BookingResult result = booking::SaveTermin(database, request);
        EXPECT_NE(result.outcome, booking::Outcome::Failed) << result.reason.toStdString();
        won += result.done() ? 1 : 0;
    }
    return won;
}

// Round r deletes person 1000 + r.
int deletesPersons(db::Database& database) {
    int won = 0;
    for (int round = 0; round < kRounds; ++round)
        won += persons::DeletePerson(database, 1000 + round, std::nullopt).outcome ==
                       persons::DeleteOutcome::Deleted
                   ? 1
                   : 0;
    return won;
}

TEST(SecondGridWorkstationProcess, DoesItsPart) {
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (role.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    installBookingModel();
    db::Database database;
    database.open(qEnvironmentVariable(kPathVariable));
    const QString sync = qEnvironmentVariable(kSyncVariable);
    const QList<booking::SeenRow> placeholders = placeholdersShown(database);
    meet(sync, "second", "first");
    const int result = role == "drops"     ? drops(database, kRounds + 1, 2)
                       : role == "blocks"  ? blocks(database, placeholders)
                       : role == "persons" ? deletesPersons(database)
                                           : marks(database, 1, 50000);
    std::printf("second: %d\n", result);
    touch(sync + "/result" + QString::number(result));
}

class GridWorkstations : public BookingFixture {
  protected:
    void startSecond(const QString& role) {
        second_.setVariable(kRoleVariable, role);
        second_.setVariable(kPathVariable, path());
        second_.setVariable(kSyncVariable, sync_.path());
        ASSERT_TRUE(second_.start());
        meet(sync_.path(), "first", "second");
    }
    int secondResult() {
        EXPECT_TRUE(second_.passes());
        for (int n = 0; n <= kRounds; ++n)
            if (QFile::exists(sync_.path() + "/result" + QString::number(n)))
                return n;
        return -1;
    }
    QTemporaryDir sync_;
    TestProcess second_{QStringLiteral("SecondGridWorkstationProcess.DoesItsPart")};
};

TEST_F(GridWorkstations, TwoDropsOntoOneFreeSlotLetOneWin) {
    for (int round = 0; round < kRounds; ++round)
        addTermin(target(round) + 1, target(round) + 1 + kSlot, 0, "D1;");
    for (int round = 0; round < kRounds; ++round)
        addTermin(target(round) + 1, target(round) + 1 + kSlot, 0, "D2;");
    startSecond("drops");
    const int mine = drops(database(), 1, 1);
    const int theirs = secondResult();
    EXPECT_EQ(mine + theirs, kRounds);
    EXPECT_EQ(count("Termine", "Resources = 'D3;'"), kRounds);
    EXPECT_EQ(count("Termine"), 2 * kRounds);
}

TEST_F(GridWorkstations, TwoPresenceMarksKeepTheFirstArrival) {
    for (int round = 0; round < kRounds; ++round)
        addTermin(target(round), target(round) + kSlot, 12, "D1;");
    startSecond("marks");
    const int mine = marks(database(), 1, 1000);
    const int theirs = secondResult();
    // Exactly one of the two arrivals of each appointment was stored and then kept.
    EXPECT_EQ(mine + theirs, kRounds);
    EXPECT_EQ(count("Termine", "Arrival_Id >= 1000 AND Arrival_Id < 1000 + 60") +
                  count("Termine", "Arrival_Id >= 50000"),
              kRounds);
}

// One workstation gives a person to placeholders while the other books a person's
// appointment over them: whoever writes second sees the first one's person in the slot.
TEST_F(GridWorkstations, APersonGivenToAPlaceholderNeverSharesItsSlotWithAnother) {
    addPerson(12);
    addPerson(13);
    for (int round = 0; round < kRounds; ++round)
        addTermin(target(round), target(round) + kSlot, 0, "D1;");
    startSecond("blocks");
    const int mine = assigns(database(), false);
    const int theirs = secondResult();
    EXPECT_EQ(mine + theirs, kRounds);
    for (int round = 0; round < kRounds; ++round)
        EXPECT_LE(count("Termine", QStringLiteral("Patient_Id > 0 AND Datum_Beginn < %1 AND "
                                                  "Datum_Ende > %2")
                                       .arg(target(round) + kSlot - 1e-6, 0, 'f', 8)
                                       .arg(target(round) + 1e-6, 0, 'f', 8)),
                  1)
            << "round " << round;
}

// One workstation gives persons to placeholders while the other deletes those persons:
// each person is either booked and kept, or deleted and given to nothing.
TEST_F(GridWorkstations, APersonDeletedElsewhereIsNotGiven) {
    for (int round = 0; round < kRounds; ++round) {
        addPerson(1000 + round);
        addTermin(target(round), target(round) + kSlot, 0, "D1;");
    }
    startSecond("persons");
    const int mine = assigns(database(), true);
    const int theirs = secondResult();
    EXPECT_EQ(mine + theirs, kRounds);
    EXPECT_EQ(count("Termine",
                    "Patient_Id >= 1000 AND Patient_Id NOT IN (SELECT Kennummer "
                    "FROM Patienten)"),
              0);
}

}  // namespace
