#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

#include "window/x11/xcb_connection.h"

namespace zumaro::x11 {

// Counts the changes of owner of the X11 CLIPBOARD as the server reports them (XFixes), on a
// connection of its own that is read only when asked, from the event loop's own calls. Every
// change is counted, including one that Qt does not report: Qt takes no notice of a new owner
// that claims the clipboard with the very time Qt claimed it with, as a clipboard manager may,
// and goes on serving its own old data as if it still owned the clipboard.
class X11SelectionWatch {
 public:
  // Null without an X11 display or without XFixes.
  static std::unique_ptr<X11SelectionWatch> Connect();
  X11SelectionWatch(const X11SelectionWatch&) = delete;
  X11SelectionWatch& operator=(const X11SelectionWatch&) = delete;

  // The changes the server has reported so far, without waiting.
  std::uint64_t changes();
  // The changes the server had made when asked: waits for one answer from the server.
  std::uint64_t changesNow();
  // The clipboard's owner as of the last count; XCB_NONE when nobody owns it.
  xcb_window_t owner() const { return owner_; }

 private:
  // Reports taken in one count at most: a program taking the clipboard over and over again
  // does not hold up the window; what is left is counted next time.
  static constexpr int kMostReportsAtOnce = 4096;

  X11SelectionWatch(XcbConnection connection, xcb_atom_t clipboard, std::uint8_t firstEvent, xcb_window_t owner);
  void take(xcb_generic_event_t* event);

  XcbConnection connection_;
  xcb_atom_t clipboard_;
  std::uint8_t selectionNotify_;
  std::uint64_t changes_ = 0;
  xcb_window_t owner_;
};

}  // namespace zumaro::x11
