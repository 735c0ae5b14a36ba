#include "managed_frames.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace managed_frames {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* connection() {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection(),
        xcb_intern_atom(connection(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t root() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// True once the window manager has set the window's frame extents.
bool extentsSet(xcb_window_t window) {
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection(),
                               xcb_get_property(connection(), 0, window, atom("_NET_FRAME_EXTENTS"),
                                                XCB_ATOM_CARDINAL, 0, 4),
                               nullptr));
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16;
}

}  // namespace

void syncWithWindowManager() {
    ASSERT_NE(connection(), nullptr) << "not on an X display";
    // A window of the test's own that is never shown; the window manager announces the
    // extents it would give it when asked.
    static const xcb_window_t probe = [] {
        const xcb_window_t window = xcb_generate_id(connection());
        xcb_create_window(connection(), XCB_COPY_FROM_PARENT, window, root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }();
    xcb_delete_property(connection(), probe, atom("_NET_FRAME_EXTENTS"));
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection());
    QElapsedTimer waited;
    waited.start();
    while (!extentsSet(probe) && waited.elapsed() < 10000)
        QThread::usleep(200);
    ASSERT_TRUE(extentsSet(probe)) << "the window manager does not answer";
}

QRect managedFrame(const QWidget* window) {
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    // The window manager takes a window it manages into a frame window of its own, a child
    // of the root: the window's ancestor just below the root is its frame.
    xcb_window_t frame = id;
    for (;;) {
        const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), frame), nullptr));
        if (!tree)
            return {};
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), id), nullptr));
    // A pop-up, which the window manager leaves alone, is its own frame; any other window
    // that no frame took in is not framed.
    if (!attributes || (frame == id && !attributes->override_redirect))
        return {};
    const ReplyPtr<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), frame, root(), 0, 0), nullptr));
    const ReplyPtr<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), frame), nullptr));
    if (!place || !size)
        return {};
    // The place is that of the frame's inside; its border lies around it.
    const int border = size->border_width;
    return QRect(place->dst_x - border, place->dst_y - border, size->width + 2 * border,
                 size->height + 2 * border);
}

bool viewable(unsigned int window) {
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace managed_frames
