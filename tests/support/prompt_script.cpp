/*
 * PromptScript stands in for the prompt backend while it lives. A test queues the expected prompts
 * with their answers. Each prompt shown is checked against the front of the queue and answered
 * from it. A mismatch or an extra prompt adds a failure and answers as if cancelled, so the code
 * under test goes on. Unmet expectations are reported on destruction.
 */
#include "support/prompt_script.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// These names are used only in failure messages; a kind outside the switch gives an empty name.
QString kindName(ui::PromptKind kind) {
    switch (kind) {
        case ui::PromptKind::Message:
            return QStringLiteral("message box");
        case ui::PromptKind::Input:
            return QStringLiteral("input box");
        case ui::PromptKind::Password:
            return QStringLiteral("password box");
        case ui::PromptKind::OpenFile:
            return QStringLiteral("open-file choice");
        case ui::PromptKind::SaveFile:
            return QStringLiteral("save-file choice");
        case ui::PromptKind::Folder:
            return QStringLiteral("folder choice");
    }
    return QString();
}

bool isFileChoice(ui::PromptKind kind) {
    return kind == ui::PromptKind::OpenFile || kind == ui::PromptKind::SaveFile ||
           kind == ui::PromptKind::Folder;
}

// What the expectation's text is compared with: the title for file and folder choices.
const QString& matchedText(const ui::PromptRequest& request) {
    return isFileChoice(request.kind) ? request.title : request.text;
}

// Gives, for example: message box "Save changes?" (title "Editor").
std::string describe(const ui::PromptRequest& request) {
    return QStringLiteral("%1 \"%2\" (title \"%3\")")
        .arg(kindName(request.kind), matchedText(request), request.title)
        .toStdString();
}

// Exact matches read "reading", substring matches "with", as in: input box with "name".
std::string describe(ui::PromptKind kind, const PromptScript::TextMatch& match) {
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(kindName(kind), match.exact ? QStringLiteral("reading") : QStringLiteral("with"),
             match.text)
        .toStdString();
}

// Answers with the style's cancel button, no text and the flag set, like the cancelled inputs
// below.
ui::PromptAnswer cancelAnswer(const ui::PromptRequest& request) {
    return ui::PromptAnswer{ui::cancelResultOfStyle(request.style), {}, true};
}

}  // namespace

bool PromptScript::TextMatch::matches(const QString& shown) const {
    // A non-exact match with empty text matches any shown text, since every string contains the
    // empty one.
    return exact ? shown == text : shown.contains(text);
}

PromptScript::TextMatch PromptScript::exactly(const QString& text) {
    TextMatch match(text);
    match.exact = true;
    return match;
}

// The replaced backend is kept and put back on destruction, so scripts destroyed in reverse order
// nest.
PromptScript::PromptScript() : previous_(ui::promptBackend()) {
    ui::setPromptBackend(this);
}

PromptScript::~PromptScript() {
    ui::setPromptBackend(previous_);
    for (const Expectation& left : expected_) {
        ADD_FAILURE() << "Expected prompt never shown: " << describe(left.kind, left.match);
    }
}

PromptScript& PromptScript::expect(ui::PromptKind kind, const TextMatch& match,
                                   ui::PromptAnswer answer) {
    // Expectations must be met in the order they were queued.
    expected_.push_back(Expectation{kind, match, std::move(answer), {}});
    return *this;
}

PromptScript& PromptScript::expectMessage(const TextMatch& text, int result) {
    return expect(ui::PromptKind::Message, text, ui::PromptAnswer{result, {}, false});
}

PromptScript& PromptScript::expectInput(const TextMatch& text, const QString& typed) {
    return expect(ui::PromptKind::Input, text, ui::PromptAnswer{ui::vbOK, typed, false});
}

PromptScript& PromptScript::expectInputCancelled(const TextMatch& text) {
    return expect(ui::PromptKind::Input, text, ui::PromptAnswer{ui::vbCancel, {}, true});
}

PromptScript& PromptScript::expectPassword(const TextMatch& text, const QString& typed) {
    return expect(ui::PromptKind::Password, text, ui::PromptAnswer{ui::vbOK, typed, false});
}

PromptScript& PromptScript::expectPasswordCancelled(const TextMatch& text) {
    return expect(ui::PromptKind::Password, text, ui::PromptAnswer{ui::vbCancel, {}, true});
}

PromptScript& PromptScript::expectOpenFile(const TextMatch& title, const QString& path) {
    // An empty path answers with the flag set, the same as a cancelled choice.
    return expect(ui::PromptKind::OpenFile, title,
                  ui::PromptAnswer{ui::vbOK, path, path.isEmpty()});
}

PromptScript& PromptScript::expectSaveFile(const TextMatch& title, const QString& path) {
    return expect(ui::PromptKind::SaveFile, title,
                  ui::PromptAnswer{ui::vbOK, path, path.isEmpty()});
}

PromptScript& PromptScript::expectFolder(const TextMatch& title, const QString& path) {
    return expect(ui::PromptKind::Folder, title, ui::PromptAnswer{ui::vbOK, path, path.isEmpty()});
}

PromptScript& PromptScript::whenShown(std::function<void()> action) {
    // The action is attached to the most recently queued expectation.
    if (expected_.empty())
        ADD_FAILURE() << "whenShown without an expectation";
    else
        expected_.back().whenShown = std::move(action);
    return *this;
}

QStringList PromptScript::messages() const {
    QStringList texts;
    for (const ui::PromptRequest& request : shown_) {
        if (request.kind == ui::PromptKind::Message) {
            texts << request.text;
        }
    }
    return texts;
}

ui::PromptAnswer PromptScript::show(const ui::PromptRequest& request) {
    // Each prompt is recorded before any check, so messages() also lists unexpected and mismatched
    // ones.
    shown_.push_back(request);
    if (expected_.empty()) {
        ADD_FAILURE() << "Unexpected prompt: " << describe(request);
        return cancelAnswer(request);
    }
    const Expectation& next = expected_.front();
    // A mismatch leaves the expectation in the queue, so the destructor reports it if nothing
    // later meets it.
    if (next.kind != request.kind || !next.match.matches(matchedText(request))) {
        ADD_FAILURE() << "Prompt shown: " << describe(request)
                      << "\n  but the next expected is: " << describe(next.kind, next.match);
        return cancelAnswer(request);
    }
    // The answer and the action are copied before pop_front, which destroys the element `next`
    // refers to.
    ui::PromptAnswer answer = next.answer;
    const std::function<void()> action = next.whenShown;
    // Popping before the action runs lets any prompt the action itself causes meet the following
    // expectation.
    expected_.pop_front();
    if (action)
        action();
    // This check comes after the action and the pop, so a wrong scripted button still uses up its
    // expectation.
    if (request.kind == ui::PromptKind::Message &&
        !ui::buttonsOfStyle(request.style).contains(answer.button)) {
        ADD_FAILURE() << "Scripted answer " << answer.button
                      << " is not a button of the box: " << describe(request);
        return cancelAnswer(request);
    }
    return answer;
}
