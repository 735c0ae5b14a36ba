/*
 * Keeps one status-bar text on show until the user acts. A keeper object, a child of the bar,
 * writes the text back whenever the bar's message is cleared. It also watches every event of the
 * application through an event filter. The first key, click, wheel turn or shortcut outside an
 * open prompt of the program removes the filter, drops the connection and lets the keeper go. Each
 * call first deletes the keeper the bar already has.
 */
#include "output/status_until_next_action.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStatusBar>

#include "platform/ui/prompts.h"

namespace output {

namespace {

// The object name by which the next call finds the keeper it replaces.
const QString kKeeperName = QStringLiteral("statusUntilNextAction");

// Keeps its text in its status bar, whose child it is, until the user acts.
class StatusKeeper : public QObject {
  public:
    StatusKeeper(QStatusBar* bar, const QString& text) : QObject(bar), text_(text) {
        setObjectName(kKeeperName);
        restore_ =
            connect(bar, &QStatusBar::messageChanged, this, [this, bar](const QString& message) {
                // Only a cleared line is refilled; a message written by others stands until it is
                // cleared in turn.
                if (message.isEmpty())
                    bar->showMessage(text_);
            });
        QCoreApplication::instance()->installEventFilter(this);
        bar->showMessage(text_);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (isUserAction(*event) && !ui::gModalPromptOpen) {
            QCoreApplication::instance()->removeEventFilter(this);
            disconnect(restore_);
            // The keeper is inside its own filter call here, so it is deleted later rather than at
            // once.
            deleteLater();
        }
        // Every event passes on unchanged; the keeper only watches.
        return false;
    }

  private:
    static bool isUserAction(const QEvent& event) {
        switch (event.type()) {
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
                return true;
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                // Only spontaneous input counts; key and mouse events that the program sends
                // itself keep the text.
                return event.spontaneous();
            default:
                return false;
        }
    }

    QString text_;
    QMetaObject::Connection restore_;
};

}  // namespace

void ShowStatusUntilNextAction(QStatusBar* bar, const QString& text) {
    // Only a direct child keeper is looked for; when there is none, the null pointer is deleted,
    // which does nothing.
    delete bar->findChild<StatusKeeper*>(kKeeperName, Qt::FindDirectChildrenOnly);
    new StatusKeeper(bar, text);
}

}  // namespace output
