#include "output/status_until_next_action.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include "platform/ui/prompts.h"

namespace {

// The text stays in the line through what the program writes there, until the user acts.
TEST(StatusUntilNextAction, KeepsItsTextUntilTheUsersNextAction) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    QStatusBar bar(&window);
    const QString saved = QStringLiteral("Export saved: /tmp/Day plan.xlsx");
    output::ShowStatusUntilNextAction(&bar, saved);
    EXPECT_EQ(bar.currentMessage(), saved);

    // A refresh clears the line: the text comes back. A warning takes the line while it
    // stands, and the text comes back when it is cleared.
    bar.clearMessage();
    EXPECT_EQ(bar.currentMessage(), saved);
    bar.showMessage(QStringLiteral("An appointment's list of resources can't be read"));
    EXPECT_EQ(bar.currentMessage(),
              QStringLiteral("An appointment's list of resources can't be read"));
    bar.clearMessage();
    EXPECT_EQ(bar.currentMessage(), saved);

    // A key that answers a box of the program is no action in the window.
    {
        const ui::ModalPromptScope box;
        QTest::keyClick(field, Qt::Key_Return);
    }
    bar.clearMessage();
    EXPECT_EQ(bar.currentMessage(), saved);

    // A second text takes the place of the first.
    const QString second = QStringLiteral("Export saved: /tmp/Day plan (2).xlsx");
    output::ShowStatusUntilNextAction(&bar, second);
    bar.clearMessage();
    EXPECT_EQ(bar.currentMessage(), second);

    // The user's key, click or wheel ends the keeping: the line follows the program again.
    struct Action {
        const char* name;
        std::function<void()> act;
    };
    const Action actions[] = {
        {"a key", [field] { QTest::keyClick(field, Qt::Key_A); }},
        {"a click", [field] { QTest::mouseClick(field, Qt::LeftButton); }},
        {"a double click", [field] { QTest::mouseDClick(field, Qt::LeftButton); }},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        output::ShowStatusUntilNextAction(&bar, saved);
        action.act();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bar.clearMessage();
        EXPECT_EQ(bar.currentMessage(), QString());
    }
}

}  // namespace
