#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "window/focused_program.h"
#include "window/remote_keyboard.h"
#include "window/x11/xcb_connection.h"
#include "window/x11/xcb_event_pump.h"
#include "window/x11/xcb_reply.h"

namespace zumaro::x11 {

// The focused program of an X11 display, on a connection of its own: its PRIMARY read when one
// of its windows owns it, keys sent through XTest by keysym (the key codes looked up in the
// keyboard mapping of the moment, so that they are the same keys on AZERTY, QWERTZ and QWERTY),
// and the converted text served on CLIPBOARD and PRIMARY from a window of its own, which tells
// when a program has read it.
class X11FocusedProgram : public FocusedProgram {
 public:
  // Null without an X11 display or without XTest. `tell` shows a text without taking the focus.
  static std::unique_ptr<X11FocusedProgram> Connect(std::function<void(std::u16string_view)> tell);
  ~X11FocusedProgram() override;
  X11FocusedProgram(const X11FocusedProgram&) = delete;
  X11FocusedProgram& operator=(const X11FocusedProgram&) = delete;

  void prepareKeys(std::function<void(std::optional<std::u16string>)> ready) override;
  bool heldKeysUnseen() override { return throughCompositor_; }
  std::optional<std::u16string> ownSelection() override;
  bool keysHeld() override;
  void releaseHeldKeys() override;
  void sendCopyKey() override;
  void sendPasteKey() override;
  void offer(std::u16string_view text, std::function<void()> read) override;
  void withdraw() override;
  void tell(std::u16string_view text) override { tell_(text); }

  // A window of the program's own Qt connection. The selections are taken at a time read from a
  // change of its properties, which Qt hears of too: Qt's own later claim (the clipboard given
  // back) then comes with a time no earlier, which the server would otherwise ignore.
  void keepTimeWith(xcb_window_t qtWindow);

  // On a Wayland session whose compositor lends no keys without asking (GNOME), the display is
  // XWayland's, and XTest reaches only its windows: the keys for a Wayland window go through
  // `keyboard`, and the converted text goes to it through the compositor, which reads the
  // clipboard from XWayland for it.
  void typeInWaylandWindowsWith(RemoteKeyboard& keyboard) { waylandKeyboard_ = &keyboard; }

  // How long the focused program has to hand over its PRIMARY: read while the keys wait.
  static constexpr int kMostPrimaryWaitMs = 300;
  // How long the compositor is given to pass the text read on to a Wayland window.
  static constexpr int kCompositorPassMs = 150;
  // How long the compositor may take to ask for the offered text's types, and to read the text
  // to keep it, and a moment more for its offer to reach the Wayland window.
  static constexpr int kMostCompositorWaitMs = 300;
  static constexpr int kCompositorOfferMs = 20;

 private:
  struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, utf8String, text, textPlainUtf8, textPlain, incr, property, activeWindow,
        wmCheck;
  };

  X11FocusedProgram(XcbConnection connection, xcb_window_t root, xcb_window_t window, const Atoms& atoms,
                    std::function<void(std::u16string_view)> tell);
  // The window whose program has the keyboard: the window manager's word, else the server's.
  xcb_window_t focusedWindow();
  // Whether the focus is on a Wayland window, outside XWayland: no X11 window is active, and the
  // input focus is the compositor's (or none). Only where a Wayland keyboard was given.
  bool waylandWindowFocused();
  bool sameProgram(xcb_window_t a, xcb_window_t b) const;
  // A time the server gives, for the selections taken.
  xcb_timestamp_t serverTime();
  // Waits, at most until `deadline` (ms of a steady clock), for an event of this window that
  // `wanted` accepts; others of its events are dispatched meanwhile.
  XcbReply<xcb_generic_event_t> waitFor(std::int64_t deadline, const std::function<bool(xcb_generic_event_t&)>& wanted);
  void sendKeys(std::uint32_t modifierKeysym, std::uint32_t keysym);
  void awaitCompositor();
  void take(xcb_generic_event_t& event);
  void serve(const xcb_selection_request_event_t& request);

  XcbConnection connection_;
  xcb_window_t root_;
  xcb_window_t window_;
  // Where the server time is read; this connection's own window until keepTimeWith().
  xcb_window_t timeWindow_;
  Atoms atoms_;
  std::uint32_t idMask_;
  std::function<void(std::u16string_view)> tell_;
  XcbEventPump pump_;
  // What is told from the event loop is told only while the program is there.
  QObject context_;

  // What is offered, as UTF-8 and as Latin-1, and since when.
  std::string offeredUtf8_;
  std::string offeredLatin1_;
  xcb_timestamp_t offeredAt_ = XCB_CURRENT_TIME;
  bool offering_ = false;
  // The window focused when the text was offered, whose program the paste key reaches: the
  // compositor's for a Wayland window.
  xcb_window_t pastedInto_ = XCB_WINDOW_NONE;
  // Whether this run's keys and text go to a Wayland window, through the compositor: decided
  // once, when the run prepares its keys.
  bool throughCompositor_ = false;
  bool pasteSent_ = false;
  RemoteKeyboard* waylandKeyboard_ = nullptr;
  std::function<void()> read_;
};

}  // namespace zumaro::x11
