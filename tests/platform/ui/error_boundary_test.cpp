/*
 * Tests the error boundary of UI handlers. guarded runs a body, catches anything it throws, shows
 * one message box and returns false; when the body ends normally it shows nothing and returns
 * true. It also tests user actions with work put off to their end, scope guards that undo state
 * changes while an exception unwinds, and GuardedTimer, which skips, refuses reentry and survives
 * failing ticks. PromptScript answers and records each box, so a test never waits on a real
 * dialog.
 */
#include "platform/ui/error_boundary.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <new>

#include "platform/db/base/db_error.h"
#include "platform/ui/guarded_timer.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/user_action.h"
#include "platform/vb/vb_error.h"
#include "support/prompt_script.h"

namespace {

// A body that throws, and the title and text that the boundary's box must show for it.
struct BoundaryCase {
    const char* name;
    std::function<void()> fail;
    QString title;
    QString text;
};

TEST(ErrorBoundary, ShowsErrorNumberAndTextAndGoesOn) {
    // The boundary takes a run-time error's own number and a database error's number and text. Out
    // of memory becomes 7, any other std::exception becomes 51 with its what() text, and a thrown
    // non-exception becomes 51 with "Internal error".
    const BoundaryCase cases[] = {
        {"run-time error", [] { throw vb::VbError(vb::kErrTypeMismatch); },
         QStringLiteral("Error #13"), QStringLiteral("Type mismatch")},
        {"database error",
         [] { throw db::DbError(db::kErrDuplicateKey, QStringLiteral("Duplicate key")); },
         QStringLiteral("Error #3022"), QStringLiteral("Duplicate key")},
        {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("Error #7"),
         QStringLiteral("Out of memory")},
        {"other exception", [] { throw std::runtime_error("disk gone"); },
         QStringLiteral("Error #51"), QStringLiteral("disk gone")},
        {"not an exception class", [] { throw 42; }, QStringLiteral("Error #51"),
         QStringLiteral("Internal error")},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        PromptScript prompts;
        // exactly makes the script accept only a box whose whole text equals the case's text, and
        // OK answers it.
        prompts.expectMessage(PromptScript::exactly(c.text), ui::vbOK);
        EXPECT_FALSE(ui::guarded(c.fail));
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown().at(0).title, c.title);
        // Without a title of its own, the box is an information box.
        EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
    }
}

// Given a title, the boundary shows it in place of "Error #n" and uses no icon, 0.
TEST(ErrorBoundary, NamedTitleForm) {
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("no such table"), ui::vbOK);
    EXPECT_FALSE(ui::guarded(QStringLiteral("Error in CheckAlarmTermine :"), [] {
        throw db::DbError(db::kErrNoSuchTable, QStringLiteral("no such table"));
    }));
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Error in CheckAlarmTermine :"));
    EXPECT_EQ(prompts.shown().at(0).icon, 0);
}

TEST(ErrorBoundary, BodyThatEndsNormallyShowsNothing) {
    PromptScript prompts;
    int runs = 0;
    EXPECT_TRUE(ui::guarded([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(prompts.shown().empty());
}

// What a handler puts off to the end of its action waits for the handler that the user's
// event started, after its error box; a handler run by the event loop of a box or modal
// window that the action opened is an action of its own and tells at its own end.
TEST(UserAction, PutOffWorkRunsWhenTheEventsOwnHandlerEnds) {
    // Records when each piece of work runs, to compare against the expected order at the end.
    QStringList order;
    const auto tellAtEnd = [&order](const QString& what) {
        // atUserActionEnd returns true only while a user action is running. After the outermost
        // handler it returns false, as the last line checks.
        EXPECT_TRUE(ui::atUserActionEnd([&order, what] { order << what; }));
    };
    PromptScript prompts;
    prompts.expectMessage("disk gone").whenShown([&order] {
        order << QStringLiteral("error box");
    });
    EXPECT_FALSE(ui::guarded([&] {
        // Inside guarded there is always a current action, with a non-zero id.
        const quint64 action = ui::currentUserAction();
        EXPECT_NE(action, 0u);
        // A guarded call nested in the same handler joins the outer action. Its put-off work waits
        // until the outer handler ends, after the error box.
        ui::guarded([&] {
            EXPECT_EQ(ui::currentUserAction(), action);
            tellAtEnd(QStringLiteral("inner handler's"));
        });
        order << QStringLiteral("after the inner handler");
        QEventLoop modal;
        // The single shot runs inside the modal loop's exec, so its guarded call starts a new
        // action. That action's put-off work runs when its own handler ends, before "after the
        // modal loop".
        QTimer::singleShot(0, &modal, [&] {
            ui::guarded([&] {
                EXPECT_NE(ui::currentUserAction(), action);
                tellAtEnd(QStringLiteral("modal loop's"));
            });
            modal.quit();
        });
        modal.exec();
        order << QStringLiteral("after the modal loop");
        throw std::runtime_error("disk gone");
    }));
    // The outer action's put-off work runs only after its error box has been shown.
    EXPECT_EQ(order, (QStringList{"after the inner handler", "modal loop's", "after the modal loop",
                                  "error box", "inner handler's"}));
    EXPECT_EQ(ui::currentUserAction(), 0u);
    EXPECT_FALSE(ui::atUserActionEnd([] {}));
}

// Globals for the value guards to change and then restore. Every test leaves them at false and 0.
bool gIgnoreEvents = false;
short gLegacyFlag = 0;

TEST(ScopeGuards, RestoreFlagsCursorAndRedrawBeforeTheErrorBox) {
    PromptScript prompts;
    prompts.expectMessage("fill failed", ui::vbOK);
    bool redraw = true;
    bool flagSetWhenFailing = false;
    bool waitCursorWhenFailing = false;

    ui::guarded([&] {
        // ValueGuard sets the variable now and puts its earlier value back when the scope ends,
        // also while an exception unwinds.
        ui::ValueGuard<bool> ignore(gIgnoreEvents, true);
        ui::ValueGuard<short> legacy(gLegacyFlag, -1);
        // WaitCursor sets an application override cursor, which must be gone once the scope is
        // left.
        ui::WaitCursor wait;
        redraw = false;
        // ScopeExit runs its function on leaving the scope, here while the throw unwinds.
        ui::ScopeExit redrawAgain([&] { redraw = true; });
        // Records that the guards' values were in force while the body was failing, before
        // unwinding undid them.
        flagSetWhenFailing = gIgnoreEvents && gLegacyFlag == -1;
        waitCursorWhenFailing = QGuiApplication::overrideCursor() != nullptr;
        throw std::runtime_error("fill failed");
    });

    EXPECT_TRUE(flagSetWhenFailing);
    EXPECT_TRUE(waitCursorWhenFailing);
    EXPECT_FALSE(gIgnoreEvents);
    EXPECT_EQ(gLegacyFlag, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(redraw);
}

TEST(ScopeGuards, NestedValueGuardsRestoreTheOuterValueAndReleaseKeepsTheChange) {
    {
        ui::ValueGuard<bool> outer(gIgnoreEvents, true);
        { ui::ValueGuard<bool> inner(gIgnoreEvents, false); }
        EXPECT_TRUE(gIgnoreEvents);
    }
    EXPECT_FALSE(gIgnoreEvents);

    int restored = 0;
    {
        ui::ScopeExit undo([&] { ++restored; });
        // release cancels the function, so the change it would undo stays.
        undo.release();
    }
    EXPECT_EQ(restored, 0);
}

TEST(GuardedTimer, SkipsWhileAPromptIsOpenUnlessToldOtherwise) {
    ui::GuardedTimer timer;
    int ticks = 0;
    timer.setTick([&] { ++ticks; });

    // While a modal prompt is open, fire skips the tick and returns false.
    ui::gModalPromptOpen = true;
    EXPECT_FALSE(timer.fire());
    // With skipping turned off, the tick runs and fire returns true even with a prompt open.
    timer.setSkipWhilePromptOpen(false);
    EXPECT_TRUE(timer.fire());
    // Clears the global so that later tests do not see a prompt as open.
    ui::gModalPromptOpen = false;
    EXPECT_EQ(ticks, 1);
}

TEST(GuardedTimer, TickDoesNotReenterItself) {
    ui::GuardedTimer timer;
    int ticks = 0;
    bool nestedRan = true;
    timer.setTick([&] {
        ++ticks;
        // A fire from inside the running tick returns false without running the tick a second
        // time.
        nestedRan = timer.fire();
        EXPECT_TRUE(timer.tickRunning());
    });
    EXPECT_TRUE(timer.fire());
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.tickRunning());
}

TEST(GuardedTimer, FailingTickShowsTheErrorBoxAndKeepsTicking) {
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("Overflow"), ui::vbOK);
    ui::GuardedTimer timer;
    timer.setErrorTitle(QStringLiteral("Error in CheckAlarmTermine :"));
    int ticks = 0;
    timer.setTick([&] {
        if (++ticks == 1) {
            // Only the first tick throws. The error box appears with the timer's title, and the
            // timer goes on to a second tick.
            throw vb::VbError(vb::kErrOverflow);
        }
    });
    // An interval of 0 ticks as soon as the event loop runs. qWaitFor spins the loop until two
    // ticks have come or its timeout passes.
    timer.start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }));
    timer.stop();
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Error in CheckAlarmTermine :"));
    EXPECT_FALSE(timer.tickRunning());
}

TEST(GuardedTimer, TickMayDestroyItsTimer) {
    auto* timer = new ui::GuardedTimer;
    bool ran = false;
    timer->setTick([&] {
        ran = true;
        // The tick deletes its own timer, so fire must not touch the timer after the tick returns.
        delete timer;
    });
    timer->fire();
    EXPECT_TRUE(ran);
}

}  // namespace
