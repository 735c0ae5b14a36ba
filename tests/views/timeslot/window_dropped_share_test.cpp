// The calendar window's refresh tick over a database on a network share: a share that drops
// for a moment is reported as out of reach, once, and the tick after it refreshes; a save
// that was in the file when the share dropped is told as saved, once; a file really replaced
// under the program is still reported as replaced. Either way a shutdown request that
// another workstation (a second process) makes afterwards is obeyed.
#include <QFile>
#include <QScopeGuard>
#include <QStatusBar>
#include <cstdio>

#include "calendar/window_fixture.h"
#include "core/shutdown_request.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/ui/guarded_timer.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"
#include "support/test_process.h"
#include "views/timeslot/time_slot_view_set.h"

namespace {

constexpr const char* kUnreachable = "can't be reached at the moment";
constexpr const char* kReplaced = "was deleted, renamed or replaced";
// The file through which the other workstation asks every workstation to end.
constexpr const char* kRequestVariable = "VESK_SHARE_SHUTDOWN_REQUEST";

// The other workstation: asks every workstation to end.
TEST(ShareWorkstationProcess, AsksAllToEnd) {
    const QString path = qEnvironmentVariable(kRequestVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    db::Database database;
    database.open(path);
    core::WriteShutdownRequest(database, QStringLiteral("WS2 / anna"), vb::Now());
}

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

    // Another workstation asks every workstation to end, through the share.
    void askAllToEndElsewhere() {
        TestProcess other(QStringLiteral("ShareWorkstationProcess.AsksAllToEnd"));
        other.setVariable(kRequestVariable, share_->path(QStringLiteral("vesk.mdb")));
        ASSERT_TRUE(other.start());
        EXPECT_TRUE(other.passes(60000));
    }

    timeslot::TimeSlotViewSet views_;
    std::unique_ptr<SimulatedShare> share_;
};

// The refreshed views: the day plan (page 0) and the one-week plan (page 1).
class EachViewOnADroppedShare : public WindowOnADroppedShare,
                                public ::testing::WithParamInterface<int> {};

TEST_P(EachViewOnADroppedShare, IsReportedAsOutOfReachNotAsReplacedAndTheTickAfterItRefreshes) {
    window().Show_PageArrayPage(GetParam());
    ASSERT_TRUE(shows(QStringLiteral("Muster")));
    {
        PromptScript prompts;
        // The day note and the appointments both fail: one box tells it.
        prompts.expectMessage(kUnreachable);
        share_->fail(SimulatedShare::Fail::Eio);
        tick();
        ASSERT_EQ(prompts.messages().size(), 1) << prompts.messages().join('\n').toStdString();
        EXPECT_FALSE(prompts.messages().at(0).contains(kReplaced));
        // The next tick of the same drop shows nothing again.
        tick();
        EXPECT_EQ(prompts.messages().size(), 1);
        // Booked by another workstation while this one could not reach the file.
        bookOnShare(QStringLiteral("vesk.mdb"), QStringLiteral("10:00"), 11);
        share_->fail(SimulatedShare::Fail::Off);
    }
    PromptScript none;
    tick();
    EXPECT_TRUE(none.messages().isEmpty()) << none.messages().join('\n').toStdString();
    EXPECT_TRUE(shows(QStringLiteral("Klein")));
}

INSTANTIATE_TEST_SUITE_P(Pages, EachViewOnADroppedShare, ::testing::Values(0, 1));

TEST_F(WindowOnADroppedShare, AFileReplacedUnderTheProgramIsReportedAsReplaced) {
    ASSERT_TRUE(QFile::copy(share_->backingPath(QStringLiteral("vesk.mdb")),
                            share_->backingPath(QStringLiteral("restored.mdb"))));
    bookOnShare(QStringLiteral("restored.mdb"), QStringLiteral("10:00"), 11);
    ASSERT_EQ(
        std::rename(
            QFile::encodeName(share_->backingPath(QStringLiteral("restored.mdb"))).constData(),
            QFile::encodeName(share_->backingPath(QStringLiteral("vesk.mdb"))).constData()),
        0);
    {
        PromptScript prompts;
        prompts.expectMessage(kReplaced);
        tick();
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join('\n').toStdString();
    }
    PromptScript none;
    tick();
    EXPECT_TRUE(none.messages().isEmpty()) << none.messages().join('\n').toStdString();
    EXPECT_TRUE(shows(QStringLiteral("Klein")));
    // The shutdown poll goes on with the file now at the path.
    askAllToEndElsewhere();
    tick();
    EXPECT_EQ(ended, 1);
}

// The refresh after the save, in the drop, tells both: the file is out of reach, and the
// save need not be repeated.
TEST_F(WindowOnADroppedShare, ASaveThatTheDropFollowedIsToldOnceOnTheStatusLine) {
    {
        db::Transaction transaction(core::gDB);
        book(core::gDB, QStringLiteral("10:00"), 11);
        // The journal is deleted: the booking is in the file; then the share drops.
        share_->dropAtNextUnlink(SimulatedShare::Drop::AfterUnlink);
        transaction.commit();
    }
    {
        PromptScript prompts;
        prompts.expectMessage(kUnreachable);
        tick();
        EXPECT_EQ(prompts.messages().size(), 1);
        EXPECT_EQ(window().StatusBar1->currentMessage(), core::LoadText(3205));
        share_->fail(SimulatedShare::Fail::Off);
    }
    PromptScript none;
    tick();
    EXPECT_TRUE(shows(QStringLiteral("Klein")));
    EXPECT_EQ(window().StatusBar1->currentMessage(), QString());
    EXPECT_TRUE(none.messages().isEmpty()) << none.messages().join('\n').toStdString();
}

// A part of the file that the disk under the share can't read, while the share answers every
// other call: the first read that meets it tells it as the network, which it may be (here the
// shutdown poll's, which tells nothing); the next, the day note's, tells in the user's language
// that a part of the file could not be read, with what the repair in data care says of such
// parts, and no other read of the tick tells anything, nor the ticks after it while the part
// can't be read, as for a lost connection; the shutdown poll goes on. Once the part reads
// again, the tick refreshes without a word.
TEST_F(WindowOnADroppedShare, APartThatCantBeReadIsToldOnceAsSuch) {
    core::setTextLanguage(QStringLiteral("DE"));
    core::InitGlobalTexts();
    const auto english = qScopeGuard([] {
        core::setTextLanguage(QStringLiteral("EN"));
        core::InitGlobalTexts();
    });
    const QString told =
        core::LoadText(4240, {QStringLiteral("%s1"), share_->path(QStringLiteral("vesk.mdb")),
                              QStringLiteral("%s2"), core::LoadText(4022)});
    // Every page but the first, which holds the file's header and its table of tables.
    share_->failReadsOf(QStringLiteral("vesk.mdb"), db::Database::kPageSize, quint64(1) << 30);
    {
        PromptScript prompts;
        prompts.expectMessage(told);
        tick();
        tick();
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join('\n').toStdString();
    }
    share_->failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
    {
        PromptScript none;
        tick();
        EXPECT_TRUE(none.messages().isEmpty()) << none.messages().join('\n').toStdString();
        EXPECT_TRUE(shows(QStringLiteral("Muster")));
    }
    askAllToEndElsewhere();
    tick();
    EXPECT_EQ(ended, 1);
}

TEST_F(WindowOnADroppedShare, AShutdownRequestAfterTheDropIsObeyed) {
    {
        PromptScript prompts;
        prompts.expectMessage(kUnreachable);
        share_->fail(SimulatedShare::Fail::Eio);
        tick();
        tick();
        share_->fail(SimulatedShare::Fail::Off);
    }
    askAllToEndElsewhere();
    PromptScript none;
    tick();
    EXPECT_EQ(ended, 1);
}

}  // namespace
