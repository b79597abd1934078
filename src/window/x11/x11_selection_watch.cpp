#include "window/x11/x11_selection_watch.h"

#include <xcb/xfixes.h>

#include <string_view>
#include <utility>

#include "window/x11/xcb_reply.h"

namespace zumaro::x11 {
namespace {

constexpr std::string_view kClipboard = "CLIPBOARD";

}  // namespace

std::unique_ptr<X11SelectionWatch> X11SelectionWatch::Connect() {
  XcbConnection owned = ConnectXcb();
  xcb_connection_t* connection = owned.get();
  const xcb_query_extension_reply_t* xfixes =
      xcb_connection_has_error(connection) == 0 ? xcb_get_extension_data(connection, &xcb_xfixes_id) : nullptr;
  if (xfixes == nullptr || xfixes->present == 0) return nullptr;
  // The server speaks XFixes to a client only once it has said which version it knows.
  const XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
      connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
  const XcbReply<xcb_intern_atom_reply_t> clipboard(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(kClipboard.size()), kClipboard.data()),
      nullptr));
  if (version == nullptr || version->major_version < 1 || clipboard == nullptr) return nullptr;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_xfixes_select_selection_input(connection, root, clipboard->atom,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  // Asked after the reports were: no change falls between the owner seen here and the first report.
  const XcbReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard->atom), nullptr));
  if (owner == nullptr) return nullptr;
  return std::unique_ptr<X11SelectionWatch>(
      new X11SelectionWatch(std::move(owned), clipboard->atom, xfixes->first_event, owner->owner));
}

X11SelectionWatch::X11SelectionWatch(XcbConnection connection, xcb_atom_t clipboard, std::uint8_t firstEvent,
                                     xcb_window_t owner)
    : connection_(std::move(connection)),
      clipboard_(clipboard),
      selectionNotify_(static_cast<std::uint8_t>(firstEvent + XCB_XFIXES_SELECTION_NOTIFY)),
      owner_(owner) {}

std::uint64_t X11SelectionWatch::changes() {
  for (int taken = 0; taken < kMostReportsAtOnce; ++taken) {
    const XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(connection_.get()));
    if (event == nullptr) break;
    take(event.get());
  }
  return changes_;
}

std::uint64_t X11SelectionWatch::changesNow() {
  // The server answers only after it has sent every report of a change made before the question.
  const XcbReply<xcb_get_input_focus_reply_t> answer(
      xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
  return changes();
}

void X11SelectionWatch::take(xcb_generic_event_t* event) {
  if ((event->response_type & 0x7F) != selectionNotify_) return;
  const auto* report = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
  if (report->selection != clipboard_) return;
  ++changes_;
  // XCB_NONE when the owner's window or program went away.
  owner_ = report->owner;
}

}  // namespace zumaro::x11
