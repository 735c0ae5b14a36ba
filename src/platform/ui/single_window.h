#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/form_registry.h"

// The program's one window of a kind: made on first use and remembered until it is
// destroyed (closed with WA_DeleteOnClose, unloaded with all, deleted) or forgotten. A
// window's accessor says once how a new one starts:
//
//   FrmTerminliste& frmTerminliste() {
//       return ui::SingleWindow<FrmTerminliste>::get(ui::WindowStart::DeleteOnClose,
//                                                    &FrmTerminliste::Form_Load);
//   }
namespace ui {

// How a new window starts.
enum class WindowStart {
    Plain,
    DeleteOnClose,  // closing it destroys it; the next use makes a new one
    Registered,     // it joins the form registry (registerForm)
};

template <class Window>
class SingleWindow {
  public:
    // The window; a new one when there is none, started as `start` says and then loaded
    // by `load` (a member such as Form_Load; none: nullptr). The load runs once the window
    // is remembered, so that what it calls finds the window.
    static Window& get(WindowStart start, void (Window::*load)() = nullptr) {
        QPointer<Window>& window = slot();
        if (window.isNull()) {
            auto* made = new Window;
            if (start == WindowStart::DeleteOnClose)
                made->setAttribute(Qt::WA_DeleteOnClose, true);
            window = made;
            if (start == WindowStart::Registered)
                registerForm(made);
            if (load != nullptr)
                (made->*load)();
        }
        return *window;
    }

    // Whether there is one.
    static bool loaded() { return !slot().isNull(); }

    // The window there is, nullptr when there is none; never makes one.
    static Window* current() { return slot().data(); }

    // Forgets the window without destroying it: the next get() makes a new one.
    static void forget() { slot() = nullptr; }

    // Forgets the window there is and destroys it.
    static void destroy() {
        Window* window = slot().data();
        slot() = nullptr;
        delete window;
    }

  private:
    static QPointer<Window>& slot() {
        static QPointer<Window> window;
        return window;
    }
};

}  // namespace ui
