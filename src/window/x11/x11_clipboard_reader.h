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
#include <unordered_map>
#include <vector>

#include "window/clipboard_adapter.h"
#include "window/clipboard_conventions.h"
#include "window/text_formats.h"
#include "window/worker.h"

namespace zumaro::x11 {

// Fetches what another program holds on the X11 CLIPBOARD: the targets it offers, whether a
// password manager marked it, and its text as the owner's own bytes, so that bytes which are
// not UTF-8 come back exactly. Fetched on a connection of its own, from the event loop, so that
// the window answers while a slow or large transfer goes on; a transfer that brings nothing for
// kOwnerSilenceMs is given up. A request left unanswered is made again meanwhile: some owners
// serve one reader at a time and drop what comes in the meantime.
class X11ClipboardReader {
 public:
  // Null without an X11 display.
  static std::unique_ptr<X11ClipboardReader> Connect(Worker& worker);
  ~X11ClipboardReader();
  X11ClipboardReader(const X11ClipboardReader&) = delete;
  X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

  // Fetches the clipboard as it is now; `done` is called once, from the event loop, unless a
  // later fetch replaces this one. The text is decoded on the worker.
  void fetch(std::function<void(Fetched)> done);
  // Reads the bytes of the targets `names`, one after another, for at most `mostBytes` in all;
  // a target the owner refuses is left out. `done` is called once, from the event loop; a
  // fetch asked for meanwhile ends the keeping, with nothing kept.
  void keep(const std::vector<std::string>& names, std::size_t mostBytes, std::function<void(KeptFormats)> done);

 private:
  enum class Step { Targets, Hint, Text, Keep };
  // How long an owner has to answer before it is asked once more. Once only: an owner that is
  // merely slow makes the text again for each request, and answers them one after another.
  static constexpr int kAskAgainMs = kOwnerSilenceMs / 2;
  static constexpr std::size_t kMostAtomNames = 4096;
  struct Atoms {
    xcb_atom_t clipboard, targets, incr, utf8String, hint;
    xcb_atom_t properties[4];
  };

  X11ClipboardReader(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms, Worker& worker);
  void request(Step step, xcb_atom_t target);
  void ask();
  bool asked(xcb_atom_t property) const;
  void dispatch();
  void onSelectionNotify(const xcb_selection_notify_event_t& event);
  void onPropertyNotify(const xcb_property_notify_event_t& event);
  // Takes the transfer's property off the window; false when the reply said nothing usable.
  bool takeProperty(xcb_atom_t* type, std::string* bytes);
  void received(std::string bytes);
  void receivedTargets(const std::vector<xcb_atom_t>& targets);
  // An incremental transfer's first property holds a lower bound on its size.
  void reserveIncoming(std::string_view sizeHint);
  void refused();
  void finish(Fetched fetched);
  void fail(std::u16string_view description);
  bool transferring() const { return done_ || keepDone_; }
  // Bytes one more transfer may bring.
  std::size_t transferLimit() const;
  void keepNext();
  void finishKeep(KeptFormats kept);
  // Ends the transfer under way, leaving what it went for untold.
  void endTransfer();
  // Tells `told` from the event loop, unless a later fetch or keeping has begun by then.
  void tell(std::function<void()> told);
  // Asks the server for the names of atoms not yet known, all in one round trip.
  void learnNames(const std::vector<xcb_atom_t>& atoms);

  xcb_connection_t* connection_;
  xcb_window_t window_;
  Atoms atoms_;
  Worker& worker_;
  Lifetime lifetime_;
  QSocketNotifier notifier_;
  QTimer silence_;
  QTimer unanswered_;
  std::unordered_map<xcb_atom_t, std::string> atomNames_;

  // The fetch under way: where it goes, and which one it is.
  std::function<void(Fetched)> done_;
  std::uint64_t fetches_ = 0;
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
  const TextFormat* textFormat_ = nullptr;
  ClipboardSnapshot building_;

  // The keeping under way: where it goes, the targets still to read, and what came so far.
  std::function<void(KeptFormats)> keepDone_;
  std::vector<std::pair<xcb_atom_t, std::string>> keepTargets_;
  std::size_t keepIndex_ = 0;
  std::size_t keepMost_ = 0;
  std::size_t keptBytes_ = 0;
  KeptFormats kept_;
};

}  // namespace zumaro::x11
