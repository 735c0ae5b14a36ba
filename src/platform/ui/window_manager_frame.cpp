#include "platform/ui/window_manager_frame.h"

#include <xcb/xcb.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>

namespace ui {

namespace {

constexpr int kAnswerTimeoutMs = 200;

WindowManagerWaitHook waitHook = nullptr;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Qt's connection to the X server with the names of the hints used here, and a window of
// the program's own that is never shown: the window manager is asked for the frame of a
// window that looks like it, since asking for a window itself makes some window managers
// tell it a place of their own (openbox), which Qt then takes for the window's place.
struct X11Frames {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_window_t probe = 0;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t check = XCB_ATOM_NONE;
    xcb_atom_t request = XCB_ATOM_NONE;
    xcb_atom_t extents = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    // What a window manager decorates a window by: its type, its wishes for decoration,
    // its size limits (a window of fixed size has no grip to resize it) and its owner.
    std::array<xcb_atom_t, 4> decoration{};
};

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Set up on first use for Qt's connection; nullptr where the program does not run on X11
// (the offscreen platform offers Qt's X11 interface too, without a connection of Qt's).
const X11Frames* x11Frames() {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || QGuiApplication::platformName() != QLatin1String("xcb") ||
        x11->connection() == nullptr)
        return nullptr;
    static X11Frames frames;
    if (frames.connection != x11->connection()) {
        xcb_connection_t* connection = x11->connection();
        frames.connection = connection;
        frames.root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        frames.probe = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, frames.probe, frames.root, 0, 0, 1, 1,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        frames.supported = internAtom(connection, "_NET_SUPPORTED");
        frames.check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
        frames.request = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
        frames.extents = internAtom(connection, "_NET_FRAME_EXTENTS");
        frames.state = internAtom(connection, "WM_STATE");
        frames.decoration = {XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_TRANSIENT_FOR,
                             internAtom(connection, "_NET_WM_WINDOW_TYPE"),
                             internAtom(connection, "_MOTIF_WM_HINTS")};
    }
    return &frames;
}

// The window that a WINDOW property names, from the reply to `asked`; nothing when the
// property is not set or the window it was asked of is gone.
std::optional<xcb_window_t> windowNamedBy(const X11Frames& x11, xcb_get_property_cookie_t asked) {
    xcb_generic_error_t* error = nullptr;
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x11.connection, asked, &error));
    std::free(error);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

xcb_get_property_cookie_t askCheckWindow(const X11Frames& x11, xcb_window_t window) {
    return xcb_get_property(x11.connection, 0, window, x11.check, XCB_ATOM_WINDOW, 0, 1);
}

// True when a window manager runs and lists the request for frame extents among the hints
// it supports. A window manager that has ended leaves its list on the root window (the X
// server keeps it): the list counts only while the window that the root names as the
// manager's check window exists and names itself too.
bool announcesFrames(const X11Frames& x11) {
    const xcb_get_property_cookie_t askedCheck = askCheckWindow(x11, x11.root);
    const xcb_get_property_cookie_t askedList =
        xcb_get_property(x11.connection, 0, x11.root, x11.supported, XCB_ATOM_ATOM, 0, 4096);
    const std::optional<xcb_window_t> check = windowNamedBy(x11, askedCheck);
    const ReplyPtr<xcb_get_property_reply_t> list(
        xcb_get_property_reply(x11.connection, askedList, nullptr));
    if (!check || windowNamedBy(x11, askCheckWindow(x11, *check)) != check || !list ||
        list->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    return std::find(atoms, atoms + count, x11.request) != atoms + count;
}

// The window's frame extents (left, right, top, bottom) once the window manager has set them.
std::optional<QMargins> frameExtents(const X11Frames& x11, xcb_window_t window) {
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x11.connection,
        xcb_get_property(x11.connection, 0, window, x11.extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                    static_cast<int>(value[1]), static_cast<int>(value[3]));
}

// True when the window manager manages the window (it is shown or iconified, or being
// shown): the window manager has set its state.
bool managed(const X11Frames& x11, xcb_window_t window) {
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x11.connection, xcb_get_property(x11.connection, 0, window, x11.state, x11.state, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    constexpr uint32_t kWithdrawn = 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) != kWithdrawn;
}

// The id of a created top-level window; the widget's own id can be that of a window Qt
// made again when the window's flags changed (staying on top).
std::optional<xcb_window_t> windowId(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || handle->handle() == nullptr)
        return std::nullopt;
    return static_cast<xcb_window_t>(handle->winId());
}

// Asks the window manager for the extents it would give the probe, and waits for its
// answer. The window manager handles requests in turn: once it has answered, it has
// handled every one the program made before.
std::optional<QMargins> askForProbe(const X11Frames& x11, const QWidget* window) {
    if (waitHook != nullptr)
        waitHook(window);
    // The answer to an earlier question would be read as this one's: it goes first.
    xcb_delete_property(x11.connection, x11.probe, x11.extents);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = x11.probe;
    message.type = x11.request;
    xcb_send_event(x11.connection, 0, x11.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x11.connection);
    // The window manager answers by setting the property, read until it is there.
    QElapsedTimer waited;
    waited.start();
    do {
        if (const auto margins = frameExtents(x11, x11.probe))
            return margins;
        QThread::usleep(200);
    } while (waited.elapsed() < kAnswerTimeoutMs);
    return std::nullopt;
}

// The property that keeps the window manager's answer with the window.
constexpr const char* kAnnouncedMargins = "windowManagerFrameMargins";
// The property that marks a window whose question before it was shown got no answer: the
// window manager is not asked about it again until it is shown again.
constexpr const char* kUnanswered = "windowManagerDidNotAnswer";

}  // namespace

void askWindowManagerFrameMargins(QWidget* window) {
    const X11Frames* x11 = x11Frames();
    const std::optional<xcb_window_t> id = windowId(window);
    if (x11 == nullptr || !id || managed(*x11, *id) || !announcesFrames(*x11))
        return;
    xcb_connection_t* connection = x11->connection;
    // The probe takes the window's decoration hints (asked for all at once).
    std::array<xcb_get_property_cookie_t, std::tuple_size_v<decltype(x11->decoration)>> asked{};
    for (size_t i = 0; i < asked.size(); ++i) {
        asked[i] = xcb_get_property(connection, 0, *id, x11->decoration[i],
                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
    }
    for (size_t i = 0; i < asked.size(); ++i) {
        const ReplyPtr<xcb_get_property_reply_t> value(
            xcb_get_property_reply(connection, asked[i], nullptr));
        if (value && value->type != XCB_ATOM_NONE) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, x11->probe, x11->decoration[i],
                                value->type, value->format,
                                static_cast<uint32_t>(xcb_get_property_value_length(value.get()) /
                                                      (value->format / 8)),
                                xcb_get_property_value(value.get()));
        } else {
            xcb_delete_property(connection, x11->probe, x11->decoration[i]);
        }
    }
    const std::optional<QMargins> margins = askForProbe(*x11, window);
    if (margins)
        window->setProperty(kAnnouncedMargins, QVariant::fromValue(*margins));
    window->setProperty(kUnanswered, !margins.has_value());
}

std::optional<QMargins> windowManagerFrameMargins(const QWidget* window) {
    const X11Frames* x11 = x11Frames();
    const std::optional<xcb_window_t> id = windowId(window);
    if (x11 == nullptr || !id)
        return std::nullopt;
    if (managed(*x11, *id)) {
        if (const auto margins = frameExtents(*x11, *id))
            return margins;
    }
    const QVariant announced = window->property(kAnnouncedMargins);
    if (!announced.isValid())
        return std::nullopt;
    return announced.value<QMargins>();
}

std::optional<QRect> windowManagerFrame(const QWidget* window) {
    const X11Frames* x11 = x11Frames();
    const std::optional<xcb_window_t> id = windowId(window);
    if (x11 == nullptr || !id || window->property(kUnanswered).toBool() || !announcesFrames(*x11) ||
        !askForProbe(*x11, window) || !managed(*x11, *id))
        return std::nullopt;
    xcb_connection_t* connection = x11->connection;
    const ReplyPtr<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, *id, x11->root, 0, 0), nullptr));
    const ReplyPtr<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *id), nullptr));
    const std::optional<QMargins> margins = frameExtents(*x11, *id);
    if (!place || !size || !margins)
        return std::nullopt;
    return QRect(place->dst_x, place->dst_y, size->width, size->height).marginsAdded(*margins);
}

void setWindowManagerWaitHook(WindowManagerWaitHook hook) {
    waitHook = hook;
}

void moveManagedFrame(const QWidget* window, const QPoint& frameTopLeft) {
    const X11Frames* x11 = x11Frames();
    const std::optional<xcb_window_t> id = windowId(window);
    if (x11 == nullptr || !id)
        return;
    const std::optional<QMargins> margins = frameExtents(*x11, *id);
    if (!margins)
        return;
    // The window manager reads the place by the window's gravity: with static gravity
    // (Qt's for windows it places itself) it is the window's own, else the frame's.
    const ReplyPtr<xcb_get_property_reply_t> hints(
        xcb_get_property_reply(x11->connection,
                               xcb_get_property(x11->connection, 0, *id, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                               nullptr));
    constexpr uint32_t kWindowGravityGiven = 1U << 9;
    constexpr int kGravityField = 17;
    bool staticGravity = false;
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 72) {
        const auto* fields = static_cast<const uint32_t*>(xcb_get_property_value(hints.get()));
        staticGravity =
            (fields[0] & kWindowGravityGiven) != 0 && fields[kGravityField] == XCB_GRAVITY_STATIC;
    }
    const QPoint place =
        staticGravity ? frameTopLeft + QPoint(margins->left(), margins->top()) : frameTopLeft;
    const uint32_t values[] = {static_cast<uint32_t>(place.x()), static_cast<uint32_t>(place.y())};
    xcb_configure_window(x11->connection, *id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(x11->connection);
}

}  // namespace ui
