/*
 * Tests the modal text question built on FrmInputBox. AskInputBox fills the box and runs it.
 * setInputBoxRunner lets a test take over that run and drive the box's widgets directly. The
 * answer comes from the text field and the tags that OK or Cancel leave on their buttons, and
 * gModalPromptOpen is set only while the box is up.
 */
#include "core/input_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/texts.h"
#include "platform/ui/prompts.h"

namespace {

class InputBoxTest : public ::testing::Test {
  protected:
    // English texts, so the button captions compare as OK and Cancel.
    void SetUp() override { core::setTextLanguage("EN"); }
    // The runner, the language and the modal flag are global, so each is reset for the next test.
    void TearDown() override {
        core::setInputBoxRunner(nullptr);
        core::setTextLanguage(QString());
        ui::gModalPromptOpen = false;
    }
};

TEST_F(InputBoxTest, AnswersByButtonKeyOrCloseBox) {
    struct Case {
        const char* how;
        bool masked;
        std::function<void(core::FrmInputBox&)> answer;
        bool ok;
        const char* text;
    };
    // OK and Enter return the typed text and report true; Cancel, Esc and the close box return an
    // empty string and report false.
    const Case cases[] = {
        {"OK button", true, [](core::FrmInputBox& b) { b.cmdOK->click(); }, true, "secret"},
        {"Enter in the text", false,
         [](core::FrmInputBox& b) { QTest::keyClick(b.Text1, Qt::Key_Return); }, true, "secret"},
        {"Cancel button", true, [](core::FrmInputBox& b) { b.cmdCancel->click(); }, false, ""},
        {"Esc", true, [](core::FrmInputBox& b) { QTest::keyClick(b.Text1, Qt::Key_Escape); }, false,
         ""},
        {"close box", false, [](core::FrmInputBox& b) { b.close(); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        bool seen = false;
        core::setInputBoxRunner([&](core::FrmInputBox& box) {
            seen = true;
            EXPECT_TRUE(ui::gModalPromptOpen);
            EXPECT_EQ(box.lbMsg->text(), "Your name?");
            EXPECT_EQ(box.windowTitle(), "Question");
            EXPECT_EQ(box.Text1->echoMode(), c.masked ? QLineEdit::Password : QLineEdit::Normal);
            EXPECT_EQ(box.cmdOK->text(), "OK");
            EXPECT_EQ(box.cmdCancel->text(), "Cancel");
            box.show();
            QTest::keyClicks(box.Text1, "secret");
            c.answer(box);
            EXPECT_FALSE(box.isVisible());
            // The choice is kept as a tag on the button that was used, so only one of the two tags
            // is set.
            EXPECT_EQ(core::FrmInputBox::tagOf(box.cmdOK).isEmpty(), !c.ok);
            EXPECT_EQ(core::FrmInputBox::tagOf(box.cmdCancel).isEmpty(), c.ok);
        });
        // Starting from the opposite value shows that AskInputBox writes ok in every case.
        bool ok = !c.ok;
        EXPECT_EQ(core::AskInputBox("Your name?", "Question", c.masked, &ok), c.text);
        EXPECT_TRUE(seen);
        EXPECT_EQ(ok, c.ok);
        EXPECT_FALSE(ui::gModalPromptOpen);
    }
}

// The second question gets the same answer only if the text and tags left by the first were
// cleared, because the runner sets the text itself each time.
TEST_F(InputBoxTest, EveryQuestionStartsWithEmptyFieldsAndTags) {
    core::setInputBoxRunner([](core::FrmInputBox& box) {
        EXPECT_TRUE(box.Text1->text().isEmpty());
        EXPECT_TRUE(core::FrmInputBox::tagOf(box.cmdOK).isEmpty());
        EXPECT_TRUE(core::FrmInputBox::tagOf(box.cmdCancel).isEmpty());
        box.Text1->setText("first");
        box.cmdOK->click();
    });
    EXPECT_EQ(core::AskInputBox("?", "", true), "first");
    EXPECT_EQ(core::AskInputBox("?", "", true), "first");
}

TEST_F(InputBoxTest, RunsModallyUntilAnswered) {
    // Without a runner the box runs its own modal loop. The zero-delay timer fires inside that
    // loop, finds the box as the active modal widget and answers it.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<core::FrmInputBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->Text1->setText("typed");
        box->cmdOK->click();
    });
    bool ok = false;
    EXPECT_EQ(core::AskInputBox("Search", "Title", false, &ok), "typed");
    EXPECT_TRUE(ok);
}

}  // namespace
