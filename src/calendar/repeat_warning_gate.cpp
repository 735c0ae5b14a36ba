/*
 * Puts a temporary prompt backend in front of the current one for one run of a check and records
 * the title and text of every prompt raised. Message prompts already shown in the current episode
 * are answered silently with their default button, while input and password prompts always go on.
 * After the run, the raised keys join the episode set; a run that raised no prompt at all empties
 * it.
 */
#include "calendar/repeat_warning_gate.h"

#include "platform/ui/prompts.h"

namespace calendar {

namespace {

// Sits in front of the prompt backend for one run of a check.
class GateBackend : public ui::PromptBackend {
  public:
    GateBackend(ui::PromptBackend* next, QSet<QString>& shown) : next_(next), shown_(shown) {}

    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        raised_ = true;
        // The key joins title and text, so one text under two titles counts as two warnings.
        const QString key = request.title + QLatin1Char('\n') + request.text;
        seen_.insert(key);
        // Only messages are suppressed, because an input or password prompt needs a real answer. A
        // suppressed message still counts as raised, which keeps the episode open.
        if (request.kind == ui::PromptKind::Message && shown_.contains(key)) {
            return ui::PromptAnswer{request.defaultButton, {}, false};
        }
        return forward(request);
    }

    bool raised() const { return raised_; }
    const QSet<QString>& seen() const { return seen_; }

  private:
    ui::PromptAnswer forward(const ui::PromptRequest& request) {
        if (next_ != nullptr) {
            return next_->show(request);
        }
        // The program's own dialogs: step aside for the one prompt.
        ui::setPromptBackend(nullptr);
        ui::PromptAnswer answer;
        switch (request.kind) {
            case ui::PromptKind::Message:
                answer.button = ui::MsgBox(request.text, request.style, request.title);
                break;
            case ui::PromptKind::Input:
                answer.text = ui::InputBox(request.text, request.title, request.defaultText,
                                           &answer.cancelled);
                break;
            case ui::PromptKind::Password:
                answer.text = ui::PasswordBox(request.text, request.title, request.defaultText,
                                              &answer.cancelled);
                break;
            default:
                answer.cancelled = true;
                break;
        }
        ui::setPromptBackend(this);
        return answer;
    }

    ui::PromptBackend* next_;
    QSet<QString>& shown_;
    QSet<QString> seen_;
    bool raised_ = false;
};

}  // namespace

void RepeatWarningGate::run(const std::function<void()>& check) {
    ui::PromptBackend* previous = ui::promptBackend();
    GateBackend gate(previous, shownInEpisode_);
    ui::setPromptBackend(&gate);
    // The destructor puts the earlier backend back even when the check throws, so the gate never
    // outlives this call.
    struct Restore {
        ui::PromptBackend* previous;
        ~Restore() { ui::setPromptBackend(previous); }
    } restore{previous};
    check();
    // Any prompt raised, including an input prompt, continues the episode.
    if (gate.raised()) {
        shownInEpisode_.unite(gate.seen());
    } else {
        shownInEpisode_.clear();
    }
}

}  // namespace calendar
