#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QKeyEvent;
class QWidget;
class QWindow;

// Letting the program's waiting events run in the middle of a handler: painting, timer
// ticks, answers of other programs and of the file system. The user's keys and clicks are
// never among them: each is handled after the handler that was running when it came, in the
// order the user gave them, so none runs inside another handler and none overtakes another.
namespace core {

// Lets the waiting events run, except the user's keys and clicks, which stay queued.
void RunPendingEvents();

// A long operation that the user may stop by closing its window. While it lives,
// runPendingEvents() lets the waiting events run and takes one thing from the user: a request
// to close the window (the window manager's close box, or a key that `isCloseKey` names),
// which stops the operation instead of closing the window; the caller closes the window once
// the operation has stopped. A key that `isLockedKey` names (one that would start what the
// operation keeps locked, a save) is dropped, as a locked control drops it, and so is a click
// on a control that is locked (disabled) when it comes. Every other key, click, shortcut,
// gesture, context menu request and input method's text is held back and handed on, in
// order, when the user's action that started the operation ends; what was held for the
// window that the user closed is dropped with it. A drag that another program brings over the
// window is refused: its data ends with the drag. A box that opens meanwhile, with an event
// loop of its own, takes the user's input as always. The user's input reaches the program
// only while runPendingEvents() lets it in: what the program does itself outside it (closing
// the window once the operation has stopped) is never held.
class ClosingCancels : public QObject {
  public:
    ClosingCancels(QWidget* window, std::function<bool(const QKeyEvent&)> isCloseKey,
                   std::function<bool(const QKeyEvent&)> isLockedKey);
    ~ClosingCancels() override;
    ClosingCancels(const ClosingCancels&) = delete;
    ClosingCancels& operator=(const ClosingCancels&) = delete;

    // Lets the waiting events run; false once the user asked to close the window.
    bool runPendingEvents();
    bool cancelled() const { return cancelled_; }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    using HeldEvent = std::pair<QPointer<QObject>, std::shared_ptr<QEvent>>;

    // Drops the key: the press taken, and its release when it comes.
    bool dropKey(const QKeyEvent& key);

    QPointer<QWindow> window_;
    std::function<bool(const QKeyEvent&)> isCloseKey_;
    std::function<bool(const QKeyEvent&)> isLockedKey_;
    std::vector<HeldEvent> held_;
    std::vector<int> droppedKeys_;     // keys dropped whose release is dropped too
    Qt::MouseButtons droppedButtons_;  // buttons whose press on a locked control was dropped
    int loopLevel_ = 0;                // the event loops running when the operation started
    bool letIn_ = false;               // runPendingEvents() lets the waiting events run
    bool cancelled_ = false;
};

}  // namespace core
