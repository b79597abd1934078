#pragma once

#include <xcb/xcb.h>

#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "window/linux/clipboard_conventions.h"
#include "window/linux/clipboard_transport.h"
#include "window/x11/xcb_connection.h"
#include "window/x11/xcb_event_pump.h"

namespace zumaro::x11 {

// Asks the owner of the X11 CLIPBOARD for what it holds: the targets it offers, and a target's
// bytes as the owner sent them, whole or in pieces (INCR). Asked on a connection of its own,
// from the event loop, so that the window answers while a slow or large transfer goes on; a
// transfer that brings nothing for kOwnerSilenceMs is given up. A request left unanswered is made
// again meanwhile: some owners serve one reader at a time and drop what comes in the meantime.
class X11ClipboardReader : public ClipboardTransport {
 public:
  // Null without an X11 display.
  static std::unique_ptr<X11ClipboardReader> Connect();
  ~X11ClipboardReader() override;
  X11ClipboardReader(const X11ClipboardReader&) = delete;
  X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

  void askFormats(std::function<void(OfferedFormats)> answered) override;
  void askBytes(const std::string& name, std::size_t mostBytes, std::function<void(FormatRead)> answered) override;
  void cancel() override;
  void later(std::function<void()> told) override;

 private:
  // How long an owner has to answer before it is asked once more. Once only: an owner that is
  // merely slow makes the data again for each request, and answers them one after another.
  static constexpr int kAskAgainMs = kOwnerSilenceMs / 2;
  static constexpr std::size_t kMostAtomNames = 4096;
  struct Atoms {
    xcb_atom_t clipboard, targets, incr;
    xcb_atom_t properties[4];
  };

  X11ClipboardReader(XcbConnection connection, xcb_window_t window, const Atoms& atoms);
  // Asks the owner for `target`, to be answered through `answered`.
  void request(xcb_atom_t target, std::size_t mostBytes, std::function<void(FormatRead)> answered);
  void ask();
  bool asked(xcb_atom_t property) const;
  void onEvent(xcb_generic_event_t& event);
  void onSelectionNotify(const xcb_selection_notify_event_t& event);
  void onPropertyNotify(const xcb_property_notify_event_t& event);
  // Takes the transfer's property off the window; false when the reply said nothing usable.
  bool takeProperty(xcb_atom_t* type, std::string* bytes);
  // Adds `piece` to what came; false, the request answered TooLarge, past what it allows.
  bool take(std::string piece);
  // An incremental transfer's first property holds a lower bound on its size.
  void reserveIncoming(std::string_view sizeHint);
  bool transferring() const { return static_cast<bool>(answered_); }
  void answer(FormatRead read);
  void fail(std::u16string_view description);
  // Ends the transfer under way, leaving it untold.
  void endTransfer();
  // The atom of `name`, from those learnt or from the server; XCB_ATOM_NONE when it has none.
  xcb_atom_t atomNamed(const std::string& name);
  // Asks the server for the names of atoms not yet known, all in one round trip.
  void learnNames(const std::vector<xcb_atom_t>& atoms);

  XcbConnection connection_;
  xcb_window_t window_;
  Atoms atoms_;
  QTimer silence_;
  QTimer unanswered_;
  std::unordered_map<xcb_atom_t, std::string> atomNames_;

  // The request under way: where its answer goes, what it asked for and how much it may bring.
  std::function<void(FormatRead)> answered_;
  xcb_atom_t target_ = XCB_ATOM_NONE;
  std::size_t mostBytes_ = 0;
  xcb_atom_t property_ = XCB_ATOM_NONE;
  unsigned transfers_ = 0;
  bool incremental_ = false;
  // The pieces of an incremental transfer so far.
  std::string incoming_;
  // The properties this request's asks named, a bit each: an owner slow to answer the first ask
  // is heard as well as one that answers a later one.
  unsigned asked_ = 0;

  XcbEventPump pump_;
};

}  // namespace zumaro::x11
