#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <utility>

// Guards that put something back when a scope ends, whether it ends normally, by an
// early return or by an exception: a program-wide flag, the wait cursor, a grid's
// redrawing.
namespace ui {

// Runs a restore function when the scope ends.
//   ui::ScopeExit redrawAgain([&] { grid->setRedraw(true); });
template <typename Restore>
class ScopeExit {
  public:
    explicit ScopeExit(Restore restore) : restore_(std::move(restore)) {}
    ~ScopeExit() {
        if (active_) {
            restore_();
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // The scope no longer restores (the work it guarded was handed on or committed).
    void release() { active_ = false; }

  private:
    Restore restore_;
    bool active_ = true;
};

// Gives a variable a value for the scope and puts the previous value back afterwards.
//   ui::ValueGuard busy(gGridBusy, true);
template <typename T>
class ValueGuard {
  public:
    template <typename U>
    ValueGuard(T& variable, U&& value) : variable_(variable), previous_(variable) {
        variable_ = std::forward<U>(value);
    }
    ~ValueGuard() { variable_ = std::move(previous_); }
    ValueGuard(const ValueGuard&) = delete;
    ValueGuard& operator=(const ValueGuard&) = delete;

  private:
    T& variable_;
    T previous_;
};

// Shows the wait cursor over the whole program for the scope.
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
