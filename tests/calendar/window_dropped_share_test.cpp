// The calendar window's refresh tick over a database on a network share: a share that drops
// for a moment is reported as out of reach, once, and the tick after it refreshes; a file
// really replaced under the program is still reported as replaced.
#include <QFile>
#include <cstdio>

#include "platform/db/database.h"
#include "platform/ui/guarded_timer.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"
#include "views/timeslot/time_slot_view_set.h"
#include "window_fixture.h"

namespace {

constexpr const char* kUnreachable = "can't be reached at the moment";
constexpr const char* kReplaced = "was deleted, renamed or replaced";

class WindowOnADroppedShare : public CalendarWindowTest {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        CalendarWindowTest::SetUp();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        for (const auto& [id, name] : {std::pair{10, "Muster"}, std::pair{11, "Klein"}}) {
            data.row(QStringLiteral("Patienten"),
                     {{QStringLiteral("Kennummer"), id}, {QStringLiteral("Nachname"), name}});
        }
        book(data.database(), QStringLiteral("09:00"), 10);
        // The program works on a copy of the file on the share.
        ASSERT_TRUE(QFile::copy(data.path(), share_->backingPath(QStringLiteral("vesk.mdb"))));
        ASSERT_TRUE(core::gDB_Open(share_->path(QStringLiteral("vesk.mdb")), true));
        calendar::setTimeSlotViews(&views_);
        window().Show_PageArrayPage(0);
        core::gMainWindowActive = true;
        ASSERT_TRUE(shows(QStringLiteral("Muster")));
    }
    void TearDown() override {
        CalendarWindowTest::TearDown();
        share_.reset();
    }

    // An appointment of resource 1 on the day shown, as another workstation books it.
    static void book(db::Database& database, const QString& begin, int person) {
        const vb::OleDate start = vb::toOleDate(QDate(2026, 3, 11)) + timeOfDay(begin);
        database.execute(
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources) VALUES (?, "
            "?, ?, 'D1;')",
            {vb::Variant::fromDate(start), vb::Variant::fromDate(start + 30.0 / 1440), person});
    }
    void bookOnShare(const QString& file, const QString& begin, int person) {
        db::Database other;
        other.open(share_->backingPath(file));
        book(other, begin, person);
    }

    bool shows(const QString& name) {
        const ui::GridModel& g = window().grid();
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            for (int c = g.fixedCols(); c < g.cols(); ++c) {
                if (g.textMatrix(r, c).contains(name))
                    return true;
            }
        }
        return false;
    }

    void tick() { ASSERT_TRUE(window().Timer3->fire()); }

    timeslot::TimeSlotViewSet views_;
    std::unique_ptr<SimulatedShare> share_;
};

TEST_F(WindowOnADroppedShare, IsReportedAsOutOfReachNotAsReplacedAndTheTickAfterItRefreshes) {
    {
        PromptScript prompts;
        // The day plan's fill reports the failure of its day note and of its appointments.
        prompts.expectMessage(kUnreachable).expectMessage(kUnreachable);
        share_->fail(SimulatedShare::Fail::Eio);
        tick();
        const QStringList shown = prompts.messages();
        // The next tick of the same drop shows nothing again.
        tick();
        EXPECT_EQ(prompts.messages(), shown);
        for (const QString& message : shown)
            EXPECT_FALSE(message.contains(kReplaced)) << message.toStdString();
        // Booked by another workstation while this one could not reach the file.
        bookOnShare(QStringLiteral("vesk.mdb"), QStringLiteral("10:00"), 11);
        share_->fail(SimulatedShare::Fail::Off);
    }
    PromptScript none;
    tick();
    EXPECT_TRUE(none.messages().isEmpty()) << none.messages().join('\n').toStdString();
    EXPECT_TRUE(shows(QStringLiteral("Klein")));
}

TEST_F(WindowOnADroppedShare, AFileReplacedUnderTheProgramIsReportedAsReplaced) {
    ASSERT_TRUE(QFile::copy(share_->backingPath(QStringLiteral("vesk.mdb")),
                            share_->backingPath(QStringLiteral("restored.mdb"))));
    bookOnShare(QStringLiteral("restored.mdb"), QStringLiteral("10:00"), 11);
    ASSERT_EQ(
        std::rename(
            QFile::encodeName(share_->backingPath(QStringLiteral("restored.mdb"))).constData(),
            QFile::encodeName(share_->backingPath(QStringLiteral("vesk.mdb"))).constData()),
        0);
    // The shutdown poll reads first and keeps its failures to itself; with it off, the
    // refresh is the first to meet the other file.
    window().ShutdownPollDisabled = true;
    {
        PromptScript prompts;
        prompts.expectMessage(kReplaced);
        tick();
    }
    PromptScript none;
    tick();
    EXPECT_TRUE(none.messages().isEmpty()) << none.messages().join('\n').toStdString();
    EXPECT_TRUE(shows(QStringLiteral("Klein")));
}

}  // namespace
