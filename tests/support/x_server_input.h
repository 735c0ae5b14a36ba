#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <thread>

struct xcb_connection_t;

// A person's keyboard and a window manager's close box on the X display of DISPLAY, through
// the X server: each key goes in through the XTEST extension and each close request to the
// window manager, so that what they send waits in the X server's event queue and reaches the
// program in its turn, also while the program is busy in a handler. It has a connection of
// its own and types from a thread of its own, so keys keep coming while the test's thread is
// busy.
class XServerInput {
  public:
    XServerInput();
    // Waits for typing still going on.
    ~XServerInput();
    XServerInput(const XServerInput&) = delete;
    XServerInput& operator=(const XServerInput&) = delete;

    // False, with why(), where the display or its XTEST extension can't be had.
    bool ready() const { return why_.isEmpty(); }
    QString why() const { return why_; }

    // Starts typing `text` (printable ASCII), one character every `interval`, with Shift for
    // the characters that need it; returns at once. False, with why(), for a character that
    // no key of the keyboard gives.
    bool type(const QString& text, std::chrono::milliseconds interval);
    // Waits until the typing started last has sent its keys and the server has taken them.
    void finish();
    // Presses and releases Escape, or Return, now.
    void pressEscape();
    void pressReturn();
    // Asks the window manager to close the top-level X window, as its close box does.
    void closeWindow(std::uint32_t window);

  private:
    // The key that gives the keysym, and whether Shift is needed for it; key 0 where none.
    struct Key {
        std::uint8_t code = 0;
        bool shift = false;
    };
    Key keyOf(std::uint32_t keysym) const;
    void press(const Key& key);
    void sync();

    xcb_connection_t* connection_ = nullptr;
    std::uint8_t firstKeycode_ = 0;
    int keysymsPerKeycode_ = 0;
    std::uint32_t* keysyms_ = nullptr;  // the keyboard map, owned by its reply
    void* mapping_ = nullptr;
    QString why_;
    std::thread typist_;
};
