#include "desktop/frame_extents.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace desktop {

namespace {

struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

struct X11 {
    xcb_connection_t* connection;
    xcb_window_t root;
};

// The program's own X11 connection, or nothing on another platform (the offscreen one may
// still offer an X11 interface, without a connection behind it).
std::optional<X11> x11() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::nullopt;
    }
    const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = native != nullptr ? native->connection() : nullptr;
    if (connection == nullptr) {
        return std::nullopt;
    }
    return X11{connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root};
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a window property, or nothing when it is not set.
std::vector<std::uint32_t> property(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t name, xcb_atom_t type, std::uint32_t count) {
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, count), nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool supportedByWindowManager(const X11& x, xcb_atom_t hint) {
    const std::vector<std::uint32_t> supported =
        property(x.connection, x.root, atom(x.connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    return std::find(supported.begin(), supported.end(), hint) != supported.end();
}

// _NET_FRAME_EXTENTS as the window manager set it on the window: left, right, top, bottom.
std::optional<QMargins> publishedExtents(const X11& x, xcb_window_t window) {
    const std::vector<std::uint32_t> ltrb = property(
        x.connection, window, atom(x.connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (ltrb.size() != 4) {
        return std::nullopt;
    }
    return QMargins(static_cast<int>(ltrb[0]), static_cast<int>(ltrb[2]), static_cast<int>(ltrb[1]),
                    static_cast<int>(ltrb[3]));
}

struct Geometry {
    int x, y, width, height, border;
};

std::optional<Geometry> geometry(const X11& x, xcb_window_t window) {
    const ReplyPtr<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, window), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return Geometry{reply->x, reply->y, reply->width, reply->height, reply->border_width};
}

// The window that holds the given one directly under the root: the window manager's frame,
// or the window itself while it is not framed.
std::optional<xcb_window_t> topLevelAncestor(const X11& x, xcb_window_t window) {
    for (int depth = 0; depth < 16; ++depth) {
        const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, window), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == x.root || tree->parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = tree->parent;
    }
    return std::nullopt;
}

// The frame as the distance from the client's edges to the outer edges (border included) of the
// window manager's window round it. Read from the client's place inside that window, never from
// screen positions: a window dragged between two requests would give a frame as wide as the move.
std::optional<QMargins> enclosingFrame(const X11& x, xcb_window_t client) {
    const std::optional<xcb_window_t> frame = topLevelAncestor(x, client);
    if (!frame || *frame == client) {
        return std::nullopt;
    }
    const ReplyPtr<xcb_translate_coordinates_reply_t> inside(xcb_translate_coordinates_reply(
        x.connection, xcb_translate_coordinates(x.connection, client, *frame, 0, 0), nullptr));
    const std::optional<Geometry> inner = geometry(x, client);
    const std::optional<Geometry> outer = geometry(x, *frame);
    if (!inside || !inner || !outer) {
        return std::nullopt;
    }
    const int left = outer->border + inside->dst_x;
    const int top = outer->border + inside->dst_y;
    return QMargins(left, top, outer->width + 2 * outer->border - (left + inner->width),
                    outer->height + 2 * outer->border - (top + inner->height));
}

// Whether the window manager has taken the window in (it marks it with WM_STATE): a frame
// published before that may be only the one it promised.
bool takenIn(const X11& x, xcb_window_t window) {
    return !property(x.connection, window, atom(x.connection, "WM_STATE"),
                     XCB_GET_PROPERTY_TYPE_ANY, 2)
                .empty();
}

// A window manager may put the client in its frame window before it gives that window its
// size (KWin makes it 1 by 1 pixel at first): until the window holds the whole client, the
// frame is still to be drawn.
bool holdsWholeClient(const QMargins& enclosing) {
    return enclosing.left() >= 0 && enclosing.top() >= 0 && enclosing.right() >= 0 &&
           enclosing.bottom() >= 0;
}

// The frame the window manager publishes, where it publishes frames at all.
std::optional<QMargins> reportedExtents(const X11& x, xcb_window_t window) {
    if (!supportedByWindowManager(x, atom(x.connection, "_NET_FRAME_EXTENTS"))) {
        return std::nullopt;
    }
    return publishedExtents(x, window);
}

} // namespace

std::optional<QMargins> requestFrameExtents(QWidget& window) {
    const std::optional<X11> x = x11();
    if (!x || !supportedByWindowManager(*x, atom(x->connection, "_NET_REQUEST_FRAME_EXTENTS"))) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom(x->connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(x->connection, 0, x->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x->connection);

    // The window manager answers by setting the property on the window, within a few
    // milliseconds; a manager that does not answer costs at most this bounded wait.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (const std::optional<QMargins> extents = publishedExtents(*x, id)) {
            return extents;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

std::optional<QMargins> reportedFrameExtents(QWidget& window) {
    const std::optional<X11> x = x11();
    if (!x) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!takenIn(*x, id)) {
        return std::nullopt;
    }
    return reportedExtents(*x, id);
}

std::optional<QMargins> drawnFrameExtents(QWidget& window) {
    const std::optional<X11> x = x11();
    if (!x) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!takenIn(*x, id)) {
        return std::nullopt;
    }
    return frameAsDrawn(reportedExtents(*x, id), enclosingFrame(*x, id));
}

std::optional<QMargins> frameAsDrawn(const std::optional<QMargins>& reported,
                                     const std::optional<QMargins>& enclosing) {
    if (enclosing && !holdsWholeClient(*enclosing)) {
        return std::nullopt;
    }
    if (!reported || !enclosing) {
        return reported ? reported : enclosing;
    }
    const bool holdsReport =
        enclosing->left() >= reported->left() && enclosing->top() >= reported->top() &&
        enclosing->right() >= reported->right() && enclosing->bottom() >= reported->bottom();
    const bool beyondOnEverySide =
        enclosing->left() > reported->left() && enclosing->top() > reported->top() &&
        enclosing->right() > reported->right() && enclosing->bottom() > reported->bottom();
    return holdsReport && !beyondOnEverySide ? enclosing : reported;
}

std::optional<QSize> clientSizeExactly(QWidget& window) {
    const std::optional<X11> x = x11();
    if (!x) {
        return std::nullopt;
    }
    const std::optional<Geometry> client = geometry(*x, static_cast<xcb_window_t>(window.winId()));
    if (!client) {
        return std::nullopt;
    }
    return QSize(client->width, client->height);
}

void placeClientExactly(QWidget& window, const QPoint& device) {
    const std::optional<X11> x = x11();
    if (!x) {
        return;
    }
    // Qt asks the window manager to keep the client area where it is put (static gravity), so a
    // configure request for the client window places the client area itself.
    const std::array<std::uint32_t, 2> corner{static_cast<std::uint32_t>(device.x()),
                                              static_cast<std::uint32_t>(device.y())};
    xcb_configure_window(x->connection, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner.data());
    xcb_flush(x->connection);
}

} // namespace desktop
