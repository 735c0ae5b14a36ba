/*
 * Runs DropTermine and SetPresenceMark from two processes against one database file and checks
 * that each contested appointment takes exactly one of the two writes. The fixture relaunches this
 * same executable with a gtest filter and passes the role, the database path and a temporary sync
 * directory through environment variables. Both sides meet through marker files in that directory
 * before writing. The child reports its count back as the name of an empty file.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "booking/grid_writes.h"
#include "booking_fixture.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"

// Two workstations working in the calendar grid on one file at once: this test program
// runs again as the second workstation.
namespace {

constexpr const char* kRoleVariable = "VESK_GRID_ROLE";
constexpr const char* kPathVariable = "VESK_GRID_DATABASE";
constexpr const char* kSyncVariable = "VESK_GRID_SYNC";

constexpr int kRounds = 60;
// Fifteen minutes as a fraction of a day: 15 / 1440 ≈ 0.0104.
constexpr vb::OleDate kSlot = 15.0 / 1440;

vb::OleDate day() {
    return vb::toOleDate(QDate(2027, 6, 2));
}
vb::OleDate target(int round) {
    // Round r's slot starts at 08:00 plus r slots, so round 0 is at 08:00 and round 59 at 22:45 on
    // 2 June 2027.
    return day() + 8.0 / 24 + round * kSlot;
}

void touch(const QString& path) {
    QFile file(path);
    // Opening for writing creates the file; only its existence is ever checked, never its content.
    file.open(QIODevice::WriteOnly);
}

// Announces this side by creating its own marker, then polls every millisecond for the other
// side's marker; after 60 seconds it returns anyway, so the caller goes on even if the partner
// never appears.
void meet(const QString& sync, const QString& me, const QString& other) {
    touch(sync + "/" + me);
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(sync + "/" + other) && timer.elapsed() < 60000)
        QThread::msleep(1);
}

// Each workstation's own appointments (rows 1..kRounds for the first, kRounds+1.. for the
// second) sit on its own resource, one day later; round r drops its one onto the free
// slot r of resource 3.
int drops(db::Database& database, int firstId, int resource) {
    int won = 0;
    for (int round = 0; round < kRounds; ++round) {
        booking::DropRequest request;
        request.ids = {firstId + round};
        // Always minus one day: the appointment sits one day after its target and is moved back
        // onto the round's slot.
        request.offset = target(round) - (target(round) + 1);
        request.oldResource = resource;
        request.newResource = 3;
        request.now = vb::Now();
        request.who = "WS";
        const booking::BookingResult result = booking::DropTermine(database, request);
        // Losing the race is allowed; only an outright failure is an error, and done() marks a
        // winning drop.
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
        // When the other side's mark came first, the returned arrival is theirs, and this mark is
        // not counted.
        own += result.arrival == arrivalBase + round ? 1 : 0;
    }
    return own;
}

TEST(SecondGridWorkstation, DoesItsPart) {
    const QString role = qEnvironmentVariable(kRoleVariable);
    // Without the role variable this is a plain run of the test binary, and this test only skips.
    if (role.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    installBookingModel();
    db::Database database;
    database.open(qEnvironmentVariable(kPathVariable));
    const QString sync = qEnvironmentVariable(kSyncVariable);
    meet(sync, "second", "first");
    const int result =
        role == "drops" ? drops(database, kRounds + 1, 2) : marks(database, 1, 50000);
    std::printf("second: %d\n", result);
    // The count travels back in the name of an empty file, which secondResult looks for.
    touch(sync + "/result" + QString::number(result));
}

class GridWorkstations : public BookingFixture {
  protected:
    void startSecond(const QString& role) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kRoleVariable, role);
        environment.insert(kPathVariable, path());
        environment.insert(kSyncVariable, sync_.path());
        second_.setProcessEnvironment(environment);
        second_.setProcessChannelMode(QProcess::ForwardedChannels);
        // Relaunches this very executable, restricted to the child test, with its output forwarded
        // to this process's console.
        second_.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=SecondGridWorkstation.DoesItsPart"});
        ASSERT_TRUE(second_.waitForStarted());
        // Returns once both markers exist, so the parent's rounds start together with the child's.
        meet(sync_.path(), "first", "second");
    }
    int secondResult() {
        EXPECT_TRUE(second_.waitForFinished(120000));
        EXPECT_EQ(second_.exitCode(), 0);
        // Looks for result0 through result60; -1 means no result file was found, and the sum
        // checks then fail.
        for (int n = 0; n <= kRounds; ++n)
            if (QFile::exists(sync_.path() + "/result" + QString::number(n)))
                return n;
        return -1;
    }
    QTemporaryDir sync_;
    QProcess second_;
};

TEST_F(GridWorkstations, TwoDropsOntoOneFreeSlotLetOneWin) {
    for (int round = 0; round < kRounds; ++round)
        addTermin(target(round) + 1, target(round) + 1 + kSlot, 0, "D1;");
    for (int round = 0; round < kRounds; ++round)
        addTermin(target(round) + 1, target(round) + 1 + kSlot, 0, "D2;");
    startSecond("drops");
    const int mine = drops(database(), 1, 1);
    const int theirs = secondResult();
    // Each slot on resource 3 goes to exactly one side, so the wins of both add up to 60.
    EXPECT_EQ(mine + theirs, kRounds);
    EXPECT_EQ(count("Termine", "Resources = 'D3;'"), kRounds);
    // A drop moves a row rather than adding one, so the total stays at 120.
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

}  // namespace
