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

// The window's frame extents (left, right, top, bottom) as the window manager set them.
std::unique_ptr<uint32_t[]> extentsOf(xcb_window_t window) {
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection(),
                               xcb_get_property(connection(), 0, window, atom("_NET_FRAME_EXTENTS"),
                                                XCB_ATOM_CARDINAL, 0, 4),
                               nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return nullptr;
    auto extents = std::make_unique<uint32_t[]>(4);
    std::memcpy(extents.get(), xcb_get_property_value(reply.get()), 16);
    return extents;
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
    while (!extentsOf(probe) && waited.elapsed() < 10000)
        QThread::usleep(200);
    ASSERT_TRUE(extentsOf(probe)) << "the window manager does not answer";
}

QRect managedFrame(const QWidget* window) {
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    const ReplyPtr<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), id, root(), 0, 0), nullptr));
    const ReplyPtr<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), id), nullptr));
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), id), nullptr));
    if (!place || !size || !attributes)
        return {};
    const QRect inner(place->dst_x, place->dst_y, size->width, size->height);
    if (attributes->override_redirect)
        return inner;  // a pop-up, which the window manager leaves alone: no frame
    const std::unique_ptr<uint32_t[]> extents = extentsOf(id);
    if (!extents)
        return {};
    return inner.adjusted(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]),
                          static_cast<int>(extents[1]), static_cast<int>(extents[3]));
}

}  // namespace managed_frames
