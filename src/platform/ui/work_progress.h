#pragma once

#include <QString>
#include <memory>

class QProgressDialog;

namespace ui {

// A window that shows how far a long work of the program has come (a repair of the database),
// while the work runs on the user-interface thread. It takes no input and has no Cancel: the
// work can't stop halfway. Setting a value repaints it; no click or key is handled meanwhile, and
// the program's timers keep still (gModalPromptOpen), as under a prompt.
class WorkProgress {
  public:
    WorkProgress(const QString& title, const QString& label);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // The share done, from 0 to 100.
    void setPercent(int percent);

  private:
    std::unique_ptr<QProgressDialog> dialog_;
    bool previousPromptOpen_;
};

}  // namespace ui
