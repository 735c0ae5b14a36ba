#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/prompts.h"

// Answers the program's prompts during one test. While the object lives, every prompt
// goes to it instead of a dialog: it checks the prompt against the next expectation
// of its queue and gives the scripted answer, and it records every prompt shown.
//
//   PromptScript prompts;
//   prompts.expectMessage("Delete this appointment", ui::vbYes);
//   prompts.expectInput("Password", "secret");
//   window.btnDelete_Click();
//   EXPECT_EQ(prompts.shown().at(0).icon, ui::vbQuestion);
//
// A prompt that nothing expects, or that does not match the next expectation, fails
// the test and is answered as cancelled (Cancel, No, Abort, an empty text). An answer
// that the box does not offer fails the test as well. Expectations left over when the
// object ends fail the test.
class PromptScript : public ui::PromptBackend {
  public:
    // How an expectation recognises its prompt: by a part of its text (the default) or
    // by the whole text. File and folder choices are recognised by their title.
    struct TextMatch {
        TextMatch(const QString& text) : text(text) {}  // NOLINT: a part of the text
        TextMatch(const char* text) : text(QString::fromUtf8(text)) {}  // NOLINT
        QString text;
        bool exact = false;
        bool matches(const QString& shown) const;
    };
    static TextMatch exactly(const QString& text);

    PromptScript();
    ~PromptScript() override;
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    // A message box answered with the button `result` (ui::vbOK, ui::vbYes, ...).
    PromptScript& expectMessage(const TextMatch& text, int result = ui::vbOK);
    // An input box answered with OK and the typed text, or cancelled.
    PromptScript& expectInput(const TextMatch& text, const QString& typed);
    PromptScript& expectInputCancelled(const TextMatch& text);
    // A masked input box answered with OK and the typed text, or cancelled.
    PromptScript& expectPassword(const TextMatch& text, const QString& typed);
    PromptScript& expectPasswordCancelled(const TextMatch& text);
    // A file or folder choice, recognised by its title, answered with a path; an empty
    // path cancels it.
    PromptScript& expectOpenFile(const TextMatch& title, const QString& path);
    PromptScript& expectSaveFile(const TextMatch& title, const QString& path);
    PromptScript& expectFolder(const TextMatch& title, const QString& path);

    // Runs `action` when the prompt of the last expectation is shown, before it is answered:
    // the moment a test looks at what has happened while the prompt waits for the user.
    PromptScript& whenShown(std::function<void()> action);

    // Every prompt shown while the script was installed, in order.
    const std::vector<ui::PromptRequest>& shown() const { return shown_; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    // Expectations not met yet.
    size_t pending() const { return expected_.size(); }

    ui::PromptAnswer show(const ui::PromptRequest& request) override;

  private:
    struct Expectation {
        ui::PromptKind kind;
        TextMatch match;
        ui::PromptAnswer answer;
        std::function<void()> whenShown;
    };
    PromptScript& expect(ui::PromptKind kind, const TextMatch& match, ui::PromptAnswer answer);

    std::deque<Expectation> expected_;
    std::vector<ui::PromptRequest> shown_;
    ui::PromptBackend* previous_;
};
