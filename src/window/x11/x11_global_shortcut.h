#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "window/shortcut_setting.h"
#include "window/x11/xcb_connection.h"
#include "window/x11/xcb_event_pump.h"

namespace zumaro::x11 {

// A key that works in every program of an X11 display: a passive grab on the root window, on
// a connection of its own, for the key with its modifiers and with each combination of Caps
// Lock and Num Lock, so that a lock left on does not lose it. The key is found from its symbol
// through the keyboard mapping, so that it is the same letter on AZERTY and QWERTZ layouts, and
// is grabbed again when that mapping changes.
class X11GlobalShortcut {
 public:
  struct Grab {
    // Null when the key could not be had; `problem` says why.
    std::unique_ptr<X11GlobalShortcut> shortcut;
    ShortcutProblem problem = ShortcutProblem::None;
  };

  // `pressed` is called from the event loop, once for each press (the keyboard's repeats of a
  // key held down are not presses); `lost` at most once, when the key is lost after a change of
  // the keyboard mapping or of the connection.
  static Grab Take(const ShortcutKey& key, std::function<void()> pressed, std::function<void(ShortcutProblem)> lost);
  ~X11GlobalShortcut();
  X11GlobalShortcut(const X11GlobalShortcut&) = delete;
  X11GlobalShortcut& operator=(const X11GlobalShortcut&) = delete;

 private:
  struct FreeKeySymbols {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
  };

  X11GlobalShortcut(XcbConnection connection, xcb_window_t root, const ShortcutKey& key, std::function<void()> pressed,
                    std::function<void(ShortcutProblem)> lost);
  // Grabs the key as the keyboard mapping is now; on a failure holds nothing.
  ShortcutProblem grab();
  void ungrab();
  void onEvent(xcb_generic_event_t& event);
  void onKey(const xcb_key_press_event_t& event, bool press);
  void lose(ShortcutProblem problem);

  XcbConnection connection_;
  xcb_window_t root_;
  ShortcutKey key_;
  std::function<void()> pressed_;
  std::function<void(ShortcutProblem)> lost_;
  std::unique_ptr<xcb_key_symbols_t, FreeKeySymbols> symbols_;
  // What is grabbed: each key code with each set of modifier bits.
  std::vector<xcb_keycode_t> keycodes_;
  std::vector<std::uint16_t> modifierSets_;
  // The key is down: the keyboard's repeats come as more presses, or as a release and a press
  // with the same time.
  bool down_ = false;
  xcb_timestamp_t releasedAt_ = 0;
  bool lostTold_ = false;

  XcbEventPump pump_;
};

}  // namespace zumaro::x11
