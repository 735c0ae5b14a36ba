/*
 * Checks the modal prompt layer. It covers how a message-box style number splits into buttons, a
 * default and a cancel result, and how MsgBox, InputBox, PasswordBox and the file and folder
 * choosers describe each prompt as a PromptRequest. It also checks how PromptScript answers
 * prompts in order and reports unexpected, mismatched and left-over ones. While a PromptScript
 * exists it answers each prompt from its queue of expectations and records every request in
 * shown(), which the tests read afterwards. setUpMessageBox turns a recorded request into a real
 * QMessageBox, and toQtNameFilter rewrites pipe-separated filters for Qt. The last test installs
 * its own backend to watch gModalPromptOpen across a nested prompt and an exception.
 */
#include "platform/ui/prompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "support/prompt_script.h"

namespace {

// One row of the style table: a style number made by adding a button set, an optional icon and an
// optional default-button flag, with the buttons, default and cancel result expected from it.
struct StyleCase {
    int style;
    QList<int> buttons;
    int defaultButton;
    int cancelResult;
};

TEST(MsgBoxStyle, ButtonsDefaultAndCancelFollowTheStyle) {
    // The cancel result is vbCancel when the box has a Cancel button. Otherwise the rows expect
    // vbOK for OK-only, vbNo for Yes/No and vbAbort for Abort/Retry/Ignore. The default-button
    // flag counts from the first button, so vbDefaultButton3 on Abort/Retry/Ignore picks vbIgnore.
    const StyleCase cases[] = {
        {ui::vbOKOnly, {ui::vbOK}, ui::vbOK, ui::vbOK},
        {ui::vbOKCancel, {ui::vbOK, ui::vbCancel}, ui::vbOK, ui::vbCancel},
        {ui::vbOKCancel + ui::vbDefaultButton2,
         {ui::vbOK, ui::vbCancel},
         ui::vbCancel,
         ui::vbCancel},
        {ui::vbAbortRetryIgnore + ui::vbDefaultButton3,
         {ui::vbAbort, ui::vbRetry, ui::vbIgnore},
         ui::vbIgnore,
         ui::vbAbort},
        {ui::vbYesNoCancel + ui::vbQuestion + ui::vbDefaultButton3,
         {ui::vbYes, ui::vbNo, ui::vbCancel},
         ui::vbCancel,
         ui::vbCancel},
        {ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2,
         {ui::vbYes, ui::vbNo},
         ui::vbNo,
         ui::vbNo},
        {ui::vbRetryCancel + ui::vbCritical,
         {ui::vbRetry, ui::vbCancel},
         ui::vbRetry,
         ui::vbCancel},
        // a default button the box does not have falls back to the first
        {ui::vbYesNo + ui::vbDefaultButton3, {ui::vbYes, ui::vbNo}, ui::vbYes, ui::vbNo},
    };
    for (const StyleCase& c : cases) {
        // Tags each failing expectation with the style number, since the rows are otherwise
        // indistinguishable in the output.
        SCOPED_TRACE(c.style);
        EXPECT_EQ(ui::buttonsOfStyle(c.style), c.buttons);
        EXPECT_EQ(ui::defaultButtonOfStyle(c.style), c.defaultButton);
        EXPECT_EQ(ui::cancelResultOfStyle(c.style), c.cancelResult);
    }
}

TEST(MsgBox, RecordsWhatTheBoxShowsAndGivesTheScriptedButton) {
    // The default title is process-wide, so it is cleared again at the end of the test.
    ui::setDefaultTitle(QStringLiteral("Vesk appointments"));
    PromptScript prompts;
    // Expectations are used in order. A plain string matches a prompt whose text contains it, so
    // "Delete" matches "Delete this appointment?". exactly() needs the whole text.
    prompts.expectMessage("Delete", ui::vbCancel)
        .expectMessage(PromptScript::exactly("Saved."), ui::vbOK);

    // The recorded request splits this sum: vbQuestion becomes the icon, vbOKCancel the buttons,
    // and vbDefaultButton2 the default button vbCancel.
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Delete this appointment?"),
                         ui::vbOKCancel + ui::vbQuestion + ui::vbDefaultButton2),
              ui::vbCancel);
    // A title passed in replaces the default title, as the second record shows.
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Saved."), ui::vbInformation, QStringLiteral("Done")),
              ui::vbOK);

    ASSERT_EQ(prompts.shown().size(), 2u);
    const ui::PromptRequest& question = prompts.shown().at(0);
    EXPECT_EQ(question.kind, ui::PromptKind::Message);
    EXPECT_EQ(question.title, QStringLiteral("Vesk appointments"));
    EXPECT_EQ(question.icon, ui::vbQuestion);
    EXPECT_EQ(question.buttons, ui::vbOKCancel);
    EXPECT_EQ(question.defaultButton, ui::vbCancel);
    EXPECT_EQ(prompts.shown().at(1).title, QStringLiteral("Done"));
    EXPECT_EQ(prompts.shown().at(1).icon, ui::vbInformation);
    EXPECT_EQ(prompts.messages(),
              QStringList({QStringLiteral("Delete this appointment?"), QStringLiteral("Saved.")}));
    ui::setDefaultTitle(QString());
}

// A box that names what its buttons do shows those texts on its buttons, in the order of the
// style's buttons, and answers with the buttons' result codes as before.
TEST(MsgBox, ButtonsOfTheirOwnTextShowItOnTheBox) {
    PromptScript prompts;
    prompts.expectMessage("share", ui::vbCancel);
    // The texts pair with the style's buttons in order: the first with Retry and the second with
    // Cancel.
    const QStringList texts{QStringLiteral("Try again"), QStringLiteral("Quit")};
    EXPECT_EQ(ui::MsgBox(QStringLiteral("The share can't be reached."),
                         ui::vbRetryCancel + ui::vbCritical, QString(), texts),
              ui::vbCancel);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown().at(0).buttonTexts, texts);

    QMessageBox box;
    // Builds the dialog from the recorded request without showing it, so its buttons, texts and
    // default can be read directly.
    ui::setUpMessageBox(box, prompts.shown().at(0));
    ASSERT_NE(box.button(QMessageBox::Retry), nullptr);
    ASSERT_NE(box.button(QMessageBox::Cancel), nullptr);
    EXPECT_EQ(box.button(QMessageBox::Retry)->text(), QStringLiteral("Try again"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Quit"));
    // With no default-button flag in the style, the first button, Retry, is the default.
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Retry));
    EXPECT_EQ(box.text(), QStringLiteral("The share can't be reached."));

    // Without texts of its own a box keeps the standard ones.
    ui::PromptRequest plain = prompts.shown().at(0);
    plain.buttonTexts.clear();
    QMessageBox standard;
    ui::setUpMessageBox(standard, plain);
    // Only the standard Retry text is checked, so the test does not depend on the translation in
    // use.
    EXPECT_NE(standard.button(QMessageBox::Retry)->text(), QStringLiteral("Try again"));
}

TEST(MsgBox, WindowHandlerAsksThroughTheScript) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Delete"), &window);
    int answer = 0;
    QObject::connect(button, &QPushButton::clicked, [&] {
        // The prompt is raised inside a clicked handler. QTest::mouseClick delivers the press and
        // release synchronously, so answer is set when mouseClick returns.
        answer = ui::MsgBox(QStringLiteral("Really delete?"), ui::vbYesNo + ui::vbQuestion);
    });
    window.show();

    PromptScript prompts;
    prompts.expectMessage("Really delete", ui::vbYes);
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(answer, ui::vbYes);
    // Zero pending shows the one expectation was used up by the prompt from the handler.
    EXPECT_EQ(prompts.pending(), 0u);
}

// Results seen inside EXPECT_NONFATAL_FAILURE, which cannot reach local variables.
int gSeenButton = 0;
QString gSeenText;

TEST(PromptScript, UnexpectedPromptFailsAndIsAnsweredAsCancelled) {
    // With no expectations queued, the box still returns its style's cancel result, vbNo for
    // Yes/No. The input box returns an empty string even though it had default text.
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript prompts;
            gSeenButton = ui::MsgBox(QStringLiteral("Overwrite?"), ui::vbYesNo);
        },
        "Unexpected prompt: message box \"Overwrite?\"");
    EXPECT_EQ(gSeenButton, ui::vbNo);

    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript prompts;
            gSeenText = ui::InputBox(QStringLiteral("Name"), {}, QStringLiteral("typed before"));
        },
        "Unexpected prompt: input box");
    EXPECT_EQ(gSeenText, QString());
}

// A prompt that does not match fails and leaves the expectation for the next prompt;
// each block below shows the expected prompt afterwards so that only the mismatch fails.
TEST(PromptScript, PromptNotMatchingTheNextExpectationFails) {
    // The mismatched "Delete all?" box is answered with vbCancel, the Yes/No/Cancel cancel result.
    // The later "Save changes?" box then uses up the kept expectation, so no left-over failure is
    // reported as well.
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript prompts;
            prompts.expectMessage("Save changes", ui::vbYes);
            gSeenButton = ui::MsgBox(QStringLiteral("Delete all?"), ui::vbYesNoCancel);
            ui::MsgBox(QStringLiteral("Save changes?"), ui::vbYesNo);
        },
        "but the next expected is: message box with \"Save changes\"");
    EXPECT_EQ(gSeenButton, ui::vbCancel);

    // the same text in another kind of prompt does not match
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript prompts;
            prompts.expectPassword("Password", QStringLiteral("x"));
            gSeenText = ui::InputBox(QStringLiteral("Password"));
            ui::PasswordBox(QStringLiteral("Password"));
        },
        "Prompt shown: input box");
    EXPECT_EQ(gSeenText, QString());

    // an exact match needs the whole text
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript prompts;
            prompts.expectMessage(PromptScript::exactly("Saved"), ui::vbOK);
            ui::MsgBox(QStringLiteral("Saved."));
            ui::MsgBox(QStringLiteral("Saved"));
        },
        "message box reading \"Saved\"");
}

TEST(PromptScript, LeftOverExpectationFailsAtTheEnd) {
    // "the first box" contains "first" and meets the first expectation. The open-file expectation
    // is still queued when the script is destroyed, and the failure is reported then.
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript prompts;
            prompts.expectMessage("first", ui::vbOK).expectOpenFile("Select image", "/a.jpg");
            ui::MsgBox(QStringLiteral("the first box"));
        },
        "Expected prompt never shown: open-file choice with \"Select image\"");
}

TEST(PromptScript, AnswerWithAButtonTheBoxLacksFails) {
    // vbYes is not one of OK/Cancel, so besides the failure the box returns its cancel result,
    // vbCancel.
    EXPECT_NONFATAL_FAILURE(
        {
            PromptScript prompts;
            prompts.expectMessage("Continue", ui::vbYes);
            gSeenButton = ui::MsgBox(QStringLiteral("Continue?"), ui::vbOKCancel);
        },
        "is not a button of the box");
    EXPECT_EQ(gSeenButton, ui::vbCancel);
}

TEST(InputBox, TypedTextDefaultTextAndCancel) {
    PromptScript prompts;
    prompts.expectInput("Number of copies", QStringLiteral("3"))
        .expectInputCancelled("Number of copies")
        .expectPassword("Administrator password", QStringLiteral("s3cret"));

    // Starts true so the first call can be seen to clear it. A typed answer clears the flag;
    // expectInputCancelled makes InputBox return an empty string and set it.
    bool cancelled = true;
    EXPECT_EQ(ui::InputBox(QStringLiteral("Number of copies"), QStringLiteral("Print"),
                           QStringLiteral("1"), &cancelled),
              QStringLiteral("3"));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(ui::InputBox(QStringLiteral("Number of copies"), {}, QStringLiteral("1"), &cancelled),
              QString());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ui::PasswordBox(QStringLiteral("Administrator password")), QStringLiteral("s3cret"));

    // Every prompt is recorded in the order shown, the password box included.
    ASSERT_EQ(prompts.shown().size(), 3u);
    EXPECT_EQ(prompts.shown().at(0).defaultText, QStringLiteral("1"));
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Print"));
    EXPECT_EQ(prompts.shown().at(2).kind, ui::PromptKind::Password);
}

TEST(FileChoice, MatchedByTitleAndAnsweredWithAPath) {
    PromptScript prompts;
    prompts.expectOpenFile("Select image file", QStringLiteral("/photos/a.jpg"))
        .expectSaveFile("Save list", QString())
        .expectFolder("Network folder", QStringLiteral("/srv/share"));

    bool cancelled = true;
    // Unnamed option fields keep their defaults; the request records the ones given.
    EXPECT_EQ(ui::GetOpenFileName({.title = QStringLiteral("Select image file"),
                                   .filter = QStringLiteral("Image files|*.jpg;*.gif"),
                                   .fileName = QStringLiteral("old.jpg"),
                                   .directory = QStringLiteral("/photos")},
                                  &cancelled),
              QStringLiteral("/photos/a.jpg"));
    EXPECT_FALSE(cancelled);
    // The save-file expectation answers with an empty path, which GetSaveFileName reports as
    // cancelled.
    EXPECT_EQ(ui::GetSaveFileName({.title = QStringLiteral("Save list")}, &cancelled), QString());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ui::GetFolder(QStringLiteral("Network folder")), QStringLiteral("/srv/share"));

    const ui::PromptRequest& open = prompts.shown().at(0);
    EXPECT_EQ(open.kind, ui::PromptKind::OpenFile);
    // The request keeps the filter in its pipe form; conversion to Qt's form is done by
    // toQtNameFilter.
    EXPECT_EQ(open.filter, QStringLiteral("Image files|*.jpg;*.gif"));
    EXPECT_EQ(open.fileName, QStringLiteral("old.jpg"));
    EXPECT_EQ(open.directory, QStringLiteral("/photos"));
}

TEST(FileChoice, FilterConvertsToQtNameFilters) {
    // Each description and pattern pair becomes one Qt filter, and several pairs are joined with
    // ";;". The first row shows ";" between patterns turning into a space, with no second
    // bracketed list added to a description that already has one. Text without a pipe and the
    // empty string pass unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Image files (*.jpg;*.gif)|*.jpg;*.gif", "Image files (*.jpg *.gif)"},
        {"Database|*.mdb|All files|*.*", "Database (*.mdb);;All files (*.*)"},
        {"Sounds (*.wav)", "Sounds (*.wav)"},
        {"", ""},
    };
    for (const auto& [filter, expected] : cases) {
        EXPECT_EQ(ui::toQtNameFilter(QString::fromUtf8(filter)), QString::fromUtf8(expected));
    }
}

// Sees the prompt flag while a prompt is open, and opens a second prompt from inside.
class FlagProbe : public ui::PromptBackend {
  public:
    // Records the flag on entry. For the outer request it opens an inner box through MsgBox,
    // records the flag again once that returns, then throws. This lets the test see the flag
    // during a nested prompt and after an exception. Any other request is answered with OK.
    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        seen.push_back(ui::gModalPromptOpen);
        if (request.text == QStringLiteral("outer")) {
            ui::MsgBox(QStringLiteral("inner"));
            seen.push_back(ui::gModalPromptOpen);
            throw std::runtime_error("dialog failed");
        }
        return ui::PromptAnswer{ui::vbOK, {}, false};
    }
    std::vector<bool> seen;
};

TEST(ModalPromptFlag, SetWhileAPromptIsOpenAndRestoredOnEveryExit) {
    FlagProbe probe;
    ui::setPromptBackend(&probe);
    // The flag is global, so it is cleared first to keep the checks independent of earlier tests.
    ui::gModalPromptOpen = false;

    EXPECT_THROW(ui::MsgBox(QStringLiteral("outer")), std::runtime_error);
    // Outer on entry, inner on entry, and outer after the inner box returned: all true, so closing
    // the inner prompt leaves the flag the outer one set. Once the outer prompt throws, the flag
    // is false again.
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(ui::gModalPromptOpen);

    // a window that set the flag itself keeps it set after a box it shows
    {
        // Sets the flag for the block's lifetime. The box shown inside finds it already set and
        // leaves it set on return, and leaving the block clears it.
        ui::ModalPromptScope ownPrompt;
        ui::InputBox(QStringLiteral("name"));
        EXPECT_TRUE(ui::gModalPromptOpen);
    }
    EXPECT_FALSE(ui::gModalPromptOpen);
    // Uninstalls the probe before it is destroyed at the end of the test.
    ui::setPromptBackend(nullptr);
}

}  // namespace
