/*
 * Acts as a keyboard and a window manager's close box on the display named by DISPLAY. The
 * constructor connects, checks for XTEST and fetches the keyboard map once; any failure there
 * leaves its reason in why_. Characters become keys through that map and go to the server as fake
 * key events, with Shift around them where needed. type() sends its keys from a thread. Every
 * other public call first joins that thread through finish(), so the test's thread and the typist
 * never send on the connection at the same time.
 */
#include "x_server_input.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kShiftKeysym = 0xffe1;   // Shift_L
constexpr std::uint32_t kEscapeKeysym = 0xff1b;  // Escape
constexpr std::uint32_t kReturnKeysym = 0xff0d;  // Return

xcb_window_t rootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Passing 0 for only_if_exists creates the atom if the server lacks it. A failed reply yields
// XCB_ATOM_NONE; xcb replies are malloc'd, so free() releases them.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

}  // namespace

XServerInput::XServerInput() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
        why_ = QStringLiteral("cannot connect to the display ") + qEnvironmentVariable("DISPLAY");
        return;
    }
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    if (xtest == nullptr || xtest->present == 0) {
        why_ = QStringLiteral("the X server has no XTEST extension");
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    firstKeycode_ = setup->min_keycode;
    // Asks for every keycode in the server's range, e.g. min 8 and max 255 gives 248 keycodes,
    // which fits in uint8_t.
    auto* mapping = xcb_get_keyboard_mapping_reply(
        connection_,
        xcb_get_keyboard_mapping(connection_, setup->min_keycode,
                                 static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (mapping == nullptr) {
        why_ = QStringLiteral("the X server gives no keyboard map");
        return;
    }
    // keysyms_ points into this reply, so the reply stays alive until the destructor frees it.
    mapping_ = mapping;
    keysymsPerKeycode_ = mapping->keysyms_per_keycode;
    keysyms_ = xcb_get_keyboard_mapping_keysyms(mapping);
}

// Joins any typing before the connection closes, since the thread writes to it.
XServerInput::~XServerInput() {
    finish();
    std::free(mapping_);
    xcb_disconnect(connection_);
}

XServerInput::Key XServerInput::keyOf(std::uint32_t keysym) const {
    const int count = xcb_get_keyboard_mapping_keysyms_length(
        static_cast<const xcb_get_keyboard_mapping_reply_t*>(mapping_));
    // The map holds keysymsPerKeycode_ entries per keycode; column 0 is unshifted and column 1
    // shifted. All keys are searched at level 0 before any at level 1, so an unshifted key wins.
    // For example, with 4 per keycode and first keycode 8, a match at i=13 is keycode 8+13/4=11,
    // with Shift.
    for (int level : {0, 1}) {
        for (int i = level; i < count; i += keysymsPerKeycode_) {
            if (keysyms_[i] == keysym)
                return {static_cast<std::uint8_t>(firstKeycode_ + i / keysymsPerKeycode_),
                        level == 1};
        }
    }
    return {};
}

void XServerInput::press(const Key& key) {
    const std::uint8_t shift = keyOf(kShiftKeysym).code;
    if (key.shift)
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_KEY_PRESS, key.code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_KEY_RELEASE, key.code, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    if (key.shift)
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
    xcb_flush(connection_);
}

// The reply to this round trip comes only after the server has handled every earlier request on
// this connection.
void XServerInput::sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool XServerInput::type(const QString& text, std::chrono::milliseconds interval) {
    finish();
    std::vector<Key> keys;
    for (const QChar c : text) {
        const Key key = keyOf(c.unicode());
        // Every character is resolved before the thread starts, so a text with an unknown
        // character types nothing.
        if (key.code == 0) {
            why_ = QStringLiteral("no key gives \"") + c + QLatin1Char('"');
            return false;
        }
        keys.push_back(key);
    }
    typist_ = std::thread([this, keys = std::move(keys), interval] {
        for (const Key& key : keys) {
            press(key);
            std::this_thread::sleep_for(interval);
        }
    });
    return true;
}

void XServerInput::finish() {
    if (typist_.joinable())
        typist_.join();
    // sync() is skipped when the constructor failed, since the connection may not work.
    if (ready())
        sync();
}

void XServerInput::pressEscape() {
    finish();
    press(keyOf(kEscapeKeysym));
    sync();
}

void XServerInput::pressReturn() {
    finish();
    press(keyOf(kReturnKeysym));
    sync();
}

void XServerInput::closeWindow(std::uint32_t window) {
    finish();
    // What a pager or the close box asks of the window manager (EWMH _NET_CLOSE_WINDOW).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection_, "_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2;  // from a pager: a user's request
    // The substructure redirect mask on the root makes the message reach the window manager, which
    // selects that mask there.
    xcb_send_event(connection_, 0, rootOf(connection_),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    sync();
}
