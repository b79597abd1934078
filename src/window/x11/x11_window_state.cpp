#include "window/x11/x11_window_state.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstring>
#include <vector>

#include "window/x11/xcb_reply.h"

namespace zumaro::x11 {
namespace {

constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

xcb_connection_t* Connection() {
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
  const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  const XcbReply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  return tree ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The EWMH request to add states to a mapped window: a client message to the root window.
void RequestStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t first, xcb_atom_t second) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(connection, "_NET_WM_STATE");
  event.data.data32[0] = kNetWmStateAdd;
  event.data.data32[1] = first;
  event.data.data32[2] = second;
  event.data.data32[3] = kSourceApplication;
  xcb_send_event(connection, 0, RootOf(connection, window),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
}

}  // namespace

void SkipTaskbar(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  const xcb_atom_t skipPager = Atom(connection, "_NET_WM_STATE_SKIP_PAGER");
  if (window.isVisible()) {
    RequestStates(connection, id, skipTaskbar, skipPager);
    return;
  }
  // Before the window is mapped the states go in its property; Qt keeps them when it adds
  // its own at show time.
  std::vector<xcb_atom_t> states = {skipTaskbar, skipPager};
  const XcbReply<xcb_get_property_reply_t> current(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
  if (current && current->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
    states.insert(states.end(), atoms, atoms + xcb_get_property_value_length(current.get()) / sizeof(xcb_atom_t));
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
  xcb_flush(connection);
}

void KeepAbove(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr || !window.isVisible()) return;
  RequestStates(connection, static_cast<xcb_window_t>(window.winId()), Atom(connection, "_NET_WM_STATE_ABOVE"),
                Atom(connection, "_NET_WM_STATE_STAYS_ON_TOP"));
}

std::optional<QMargins> FrameExtents(const QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  // Asked on every resize, so the atom is looked up once.
  static const xcb_atom_t frameExtents = Atom(connection, "_NET_FRAME_EXTENTS");
  const auto id = static_cast<xcb_window_t>(window.winId());
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4 * sizeof(uint32_t)) {
    return std::nullopt;
  }
  const auto* widths = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));  // left, right, top, bottom
  return QMargins(static_cast<int>(widths[0]), static_cast<int>(widths[2]), static_cast<int>(widths[1]),
                  static_cast<int>(widths[3]));
}

}  // namespace zumaro::x11
