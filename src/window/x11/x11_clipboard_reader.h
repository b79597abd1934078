#pragma once

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "window/clipboard_conventions.h"
#include "window/worker.h"

namespace zumaro::x11 {

// What another program holds on the X11 CLIPBOARD: whether it offers text, whether a password
// manager marked it, and the text as the owner's own bytes, so that bytes which are not UTF-8
// come back exactly. Fetched on a connection of its own, from the event loop, so that the
// window answers while a slow or large transfer goes on; a transfer that brings nothing for
// kOwnerSilenceMs is given up. A request left unanswered is made again meanwhile: some owners
// serve one reader at a time and drop what comes in the meantime.
class X11ClipboardReader {
 public:
  struct Look {
    bool hasText = false;
    bool secret = false;
    // Decoded on the worker, from UTF-8 as the owner sent it, or Latin-1 from an owner that
    // offers no UTF-8.
    std::u16string text;
    // The text was handed over: asked again, it is read again.
    bool textTaken = false;
    // Set when the transfer failed: what the user is told.
    std::optional<std::u16string> failure;
  };

  // Null without an X11 display. `arrived` is called from the event loop once a look has come.
  static std::unique_ptr<X11ClipboardReader> Connect(Worker& worker, std::function<void()> arrived);
  ~X11ClipboardReader();
  X11ClipboardReader(const X11ClipboardReader&) = delete;
  X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

  // The look at the clipboard's `generation` once it has come; null while it is on its way.
  // Asking for a newer generation gives up the one under way.
  Look* look(std::uint64_t generation);
  // Lets go of the last look's text, which may be large.
  void forget();

 private:
  enum class Step { Targets, Hint, Text };
  // How long an owner has to answer before it is asked once more. Once only: an owner that is
  // merely slow makes the text again for each request, and answers them one after another.
  static constexpr int kAskAgainMs = kOwnerSilenceMs / 2;
  struct Atoms {
    xcb_atom_t clipboard, targets, incr, utf8String, utf8Plain, hint;
    xcb_atom_t properties[4];
  };

  X11ClipboardReader(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms, Worker& worker,
                     std::function<void()> arrived);
  void request(Step step, xcb_atom_t target);
  void ask();
  bool asked(xcb_atom_t property) const;
  void dispatch();
  void onSelectionNotify(const xcb_selection_notify_event_t& event);
  void onPropertyNotify(const xcb_property_notify_event_t& event);
  // Takes the transfer's property off the window; false when the reply said nothing usable.
  bool takeProperty(xcb_atom_t* type, std::string* bytes);
  void received(std::string bytes);
  // An incremental transfer's first property holds a lower bound on its size.
  void reserveIncoming(std::string_view sizeHint);
  void refused();
  void finish();
  void fail(std::u16string_view description);

  xcb_connection_t* connection_;
  xcb_window_t window_;
  Atoms atoms_;
  Worker& worker_;
  std::function<void()> arrived_;
  Lifetime lifetime_;
  QSocketNotifier notifier_;
  QTimer silence_;
  QTimer unanswered_;

  // The transfer under way, if any.
  std::optional<std::uint64_t> fetching_;
  Step step_ = Step::Targets;
  xcb_atom_t target_ = XCB_ATOM_NONE;
  xcb_atom_t property_ = XCB_ATOM_NONE;
  unsigned transfers_ = 0;
  bool incremental_ = false;
  // The pieces of an incremental transfer so far.
  std::string incoming_;
  // The properties this step's requests named, a bit each: an owner slow to answer the first
  // request is heard as well as one that answers a later one.
  unsigned asked_ = 0;
  xcb_atom_t textTarget_ = XCB_ATOM_NONE;
  Look building_;

  std::optional<std::uint64_t> lookedAt_;
  Look look_;
};

}  // namespace zumaro::x11
