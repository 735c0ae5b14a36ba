/*
 * Shows a progress dialog without a Cancel button from construction until destruction, holding
 * gModalPromptOpen true meanwhile and putting back its earlier value after, so a nested instance
 * restores the outer one's. Each new percent is drawn by processing pending events other than user
 * input.
 */
#include "platform/ui/work_progress.h"

#include <QApplication>
#include <QProgressDialog>

#include "platform/ui/prompts.h"

namespace ui {

WorkProgress::WorkProgress(const QString& title, const QString& label)
    : dialog_(std::make_unique<QProgressDialog>(label, QString(), 0, 100,
                                                QApplication::activeWindow())),
      previousPromptOpen_(gModalPromptOpen) {
    gModalPromptOpen = true;
    dialog_->setObjectName(QStringLiteral("WorkProgress"));
    // Not QProgressDialog's own modal loop: that would take the user's clicks too.
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setWindowTitle(title);
    dialog_->setCancelButton(nullptr);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // A zero minimum duration with no auto close or reset shows the dialog at once and keeps it up
    // at 100 until the object is destroyed.
    dialog_->setMinimumDuration(0);
    dialog_->setValue(0);
    dialog_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WorkProgress::~WorkProgress() {
    dialog_.reset();
    gModalPromptOpen = previousPromptOpen_;
}

void WorkProgress::setPercent(int percent) {
    if (percent == dialog_->value())
        return;
    dialog_->setValue(percent);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace ui
