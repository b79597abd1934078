#include "window/x11/x11_focused_program.h"

#include <X11/keysym.h>
#include <poll.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QTimer>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "window/failure.h"
#include "window/texts.h"
#include "window/utf8_text.h"
#include "window/x11/xcb_reply.h"

namespace zumaro::x11 {
namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

xcb_atom_t Intern(xcb_connection_t* connection, std::string_view name) {
  const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t RootWindow(xcb_connection_t* connection, int screenNumber) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 1; ++i) xcb_screen_next(&screens);
  return screens.data->root;
}

// The first key code that gives `keysym` in the keyboard mapping as it is now; 0 for none.
xcb_keycode_t KeyCode(xcb_connection_t* connection, xcb_keysym_t keysym) {
  const std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols(xcb_key_symbols_alloc(connection),
                                                                                 xcb_key_symbols_free);
  if (!symbols) return 0;
  const XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
  return codes && *codes != XCB_NO_SYMBOL ? *codes : 0;
}

void FakeKey(xcb_connection_t* connection, std::uint8_t type, xcb_keycode_t code) {
  xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// A property of `window` that names a window (_NET_ACTIVE_WINDOW); none when it is absent.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
  if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) != 4) {
    return XCB_WINDOW_NONE;
  }
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Waits for the server to have done every request sent so far.
void Sync(xcb_connection_t* connection) {
  const XcbReply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

std::unique_ptr<X11FocusedProgram> X11FocusedProgram::Connect(std::function<void(std::u16string_view)> tell) {
  int screen = 0;
  XcbConnection connection = ConnectXcb(nullptr, &screen);
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c) != 0) return nullptr;
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
  if (xtest == nullptr || xtest->present == 0) return nullptr;
  const xcb_window_t root = RootWindow(c, screen);
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const Atoms atoms{.clipboard = Intern(c, "CLIPBOARD"),
                    .targets = Intern(c, "TARGETS"),
                    .timestamp = Intern(c, "TIMESTAMP"),
                    .utf8String = Intern(c, "UTF8_STRING"),
                    .text = Intern(c, "TEXT"),
                    .textPlainUtf8 = Intern(c, "text/plain;charset=utf-8"),
                    .textPlain = Intern(c, "text/plain"),
                    .incr = Intern(c, "INCR"),
                    .property = Intern(c, "ZUMARO_SELECTION"),
                    .activeWindow = Intern(c, "_NET_ACTIVE_WINDOW"),
                    .wmCheck = Intern(c, "_NET_SUPPORTING_WM_CHECK")};
  if (atoms.property == XCB_ATOM_NONE) return nullptr;
  return std::unique_ptr<X11FocusedProgram>(
      new X11FocusedProgram(std::move(connection), root, window, atoms, std::move(tell)));
}

X11FocusedProgram::X11FocusedProgram(XcbConnection connection, xcb_window_t root, xcb_window_t window,
                                     const Atoms& atoms, std::function<void(std::u16string_view)> tell)
    : connection_(std::move(connection)),
      root_(root),
      window_(window),
      timeWindow_(window),
      atoms_(atoms),
      idMask_(xcb_get_setup(connection_.get())->resource_id_mask),
      tell_(std::move(tell)),
      pump_(connection_.get(), [this](xcb_generic_event_t& event) { take(event); }) {}

X11FocusedProgram::~X11FocusedProgram() { xcb_destroy_window(connection_.get(), window_); }

xcb_window_t X11FocusedProgram::focusedWindow() {
  xcb_connection_t* c = connection_.get();
  if (const xcb_window_t active = WindowProperty(c, root_, atoms_.activeWindow); active != XCB_WINDOW_NONE) {
    return active;
  }
  const XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  // None and PointerRoot are no program's.
  return focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT ? focus->focus : xcb_window_t{XCB_WINDOW_NONE};
}

bool X11FocusedProgram::waylandWindowFocused() {
  if (waylandKeyboard_ == nullptr) return false;
  xcb_connection_t* c = connection_.get();
  if (WindowProperty(c, root_, atoms_.activeWindow) != XCB_WINDOW_NONE) return false;
  const xcb_window_t focused = focusedWindow();
  // The compositor is XWayland's window manager, and holds the focus while a window of its own has it.
  return focused == XCB_WINDOW_NONE || sameProgram(focused, WindowProperty(c, root_, atoms_.wmCheck));
}

void X11FocusedProgram::prepareKeys(std::function<void(std::optional<std::u16string>)> ready) {
  throughCompositor_ = waylandWindowFocused();
  if (throughCompositor_) {
    waylandKeyboard_->obtain(std::move(ready));
  } else {
    ready(std::nullopt);
  }
}

bool X11FocusedProgram::sameProgram(xcb_window_t a, xcb_window_t b) const {
  // The server gives each connection its own base for the ids of what it makes.
  return (a & ~idMask_) == (b & ~idMask_);
}

void X11FocusedProgram::keepTimeWith(xcb_window_t qtWindow) {
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection_.get(), qtWindow, XCB_CW_EVENT_MASK, &events);
  xcb_flush(connection_.get());
  timeWindow_ = qtWindow;
}

xcb_timestamp_t X11FocusedProgram::serverTime() {
  // A property appended with nothing: the server tells the time of the change.
  xcb_change_property(connection_.get(), XCB_PROP_MODE_APPEND, timeWindow_, atoms_.property, XCB_ATOM_STRING, 8, 0,
                      nullptr);
  xcb_flush(connection_.get());
  const auto event = waitFor(NowMs() + kMostPrimaryWaitMs, [this](xcb_generic_event_t& e) {
    return (e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
           reinterpret_cast<xcb_property_notify_event_t&>(e).window == timeWindow_;
  });
  return event ? reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time : XCB_CURRENT_TIME;
}

XcbReply<xcb_generic_event_t> X11FocusedProgram::waitFor(std::int64_t deadline,
                                                         const std::function<bool(xcb_generic_event_t&)>& wanted) {
  xcb_connection_t* c = connection_.get();
  for (;;) {
    while (XcbReply<xcb_generic_event_t> event = pump_.next()) {
      if (wanted(*event)) return event;
      take(*event);
    }
    const std::int64_t left = deadline - NowMs();
    if (left <= 0 || xcb_connection_has_error(c) != 0) return nullptr;
    pollfd descriptor{.fd = xcb_get_file_descriptor(c), .events = POLLIN, .revents = 0};
    poll(&descriptor, 1, static_cast<int>(left));
  }
}

std::optional<std::u16string> X11FocusedProgram::ownSelection() {
  xcb_connection_t* c = connection_.get();
  const XcbReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr));
  if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
  const xcb_window_t focused = focusedWindow();
  // A terminal keeps its selection after losing the focus: never pasted into another program.
  // The compositor owns PRIMARY for every Wayland window alike, so a Wayland window's is not known.
  if (focused == XCB_WINDOW_NONE || !sameProgram(owner->owner, focused) || throughCompositor_) {
    return std::nullopt;
  }
  xcb_delete_property(c, window_, atoms_.property);
  xcb_convert_selection(c, window_, XCB_ATOM_PRIMARY, atoms_.utf8String, atoms_.property, XCB_CURRENT_TIME);
  xcb_flush(c);
  const auto notified = waitFor(NowMs() + kMostPrimaryWaitMs, [this](xcb_generic_event_t& e) {
    return (e.response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
           reinterpret_cast<xcb_selection_notify_event_t&>(e).requestor == window_;
  });
  if (!notified || reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property == XCB_ATOM_NONE) {
    return std::nullopt;
  }
  // At most what one reply carries; a larger selection, sent in pieces, is copied with the key.
  const XcbReply<xcb_get_property_reply_t> value(xcb_get_property_reply(
      c, xcb_get_property(c, 1, window_, atoms_.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 22), nullptr));
  if (!value || value->type == atoms_.incr || value->format != 8 || value->bytes_after != 0) return std::nullopt;
  const std::string_view bytes(static_cast<const char*>(xcb_get_property_value(value.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
  return FromUtf8KeepingBytes(bytes);
}

bool X11FocusedProgram::keysHeld() {
  xcb_connection_t* c = connection_.get();
  const XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
  if (!keymap) return false;
  for (const std::uint8_t bits : keymap->keys) {
    if (bits != 0) return true;
  }
  return false;
}

void X11FocusedProgram::releaseHeldKeys() {
  xcb_connection_t* c = connection_.get();
  const XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
  if (!keymap) return;
  for (int code = 8; code < 256; ++code) {
    if ((keymap->keys[code / 8] & (1u << (code % 8))) != 0) {
      FakeKey(c, XCB_KEY_RELEASE, static_cast<xcb_keycode_t>(code));
    }
  }
  Sync(c);
}

void X11FocusedProgram::sendKeys(std::uint32_t modifierKeysym, std::uint32_t keysym) {
  if (throughCompositor_) {
    if (!waylandKeyboard_->sendKeys(modifierKeysym, keysym))
      throw Failure(std::u16string(texts::kCompositorRefusedKeys));
    return;
  }
  xcb_connection_t* c = connection_.get();
  const xcb_keycode_t modifier = KeyCode(c, modifierKeysym);
  const xcb_keycode_t key = KeyCode(c, keysym);
  // A keyboard without the key gets nothing: the wait that follows tells it.
  if (modifier == 0 || key == 0) return;
  FakeKey(c, XCB_KEY_PRESS, modifier);
  FakeKey(c, XCB_KEY_PRESS, key);
  FakeKey(c, XCB_KEY_RELEASE, key);
  FakeKey(c, XCB_KEY_RELEASE, modifier);
  Sync(c);
}

void X11FocusedProgram::sendCopyKey() { sendKeys(XK_Control_L, XK_Insert); }

void X11FocusedProgram::sendPasteKey() {
  pasteSent_ = true;
  sendKeys(XK_Shift_L, XK_Insert);
}

void X11FocusedProgram::offer(std::u16string_view text, std::function<void()> read) {
  withdraw();
  offeredUtf8_ = ToUtf8KeepingBytes(text);
  offeredLatin1_.clear();
  for (const char16_t unit : text) offeredLatin1_ += unit <= 0xFF ? static_cast<char>(unit) : '?';
  xcb_connection_t* c = connection_.get();
  // Sent in one reply: a selection too large for it is refused rather than sent in pieces.
  if (offeredUtf8_.size() + 1024 > std::size_t{xcb_get_maximum_request_length(c)} * 4) {
    throw Failure(std::u16string(texts::kSelectionTooLarge));
  }
  // PRIMARY is left to a focused program that owns it: an editor that loses it unselects its
  // text, and the paste would then go beside the selection instead of in its place.
  const XcbReply<xcb_get_selection_owner_reply_t> primary(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr));
  const xcb_window_t focused = focusedWindow();
  const bool focusedOwnsPrimary = primary && primary->owner != XCB_WINDOW_NONE && focused != XCB_WINDOW_NONE &&
                                  sameProgram(primary->owner, focused);
  // A Wayland window reads through the compositor, whose windows the requests then come from.
  pastedInto_ = focused;
  if (throughCompositor_ && focused == XCB_WINDOW_NONE) pastedInto_ = WindowProperty(c, root_, atoms_.wmCheck);
  offeredAt_ = serverTime();
  xcb_set_selection_owner(c, window_, atoms_.clipboard, offeredAt_);
  // The compositor would hand PRIMARY on to the Wayland window too: a GTK field that loses its
  // primary selection unselects its text, as an X11 editor does.
  if (!focusedOwnsPrimary && !throughCompositor_) {
    xcb_set_selection_owner(c, window_, XCB_ATOM_PRIMARY, offeredAt_);
  }
  const XcbReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms_.clipboard), nullptr));
  if (!owner || owner->owner != window_) throw Failure(std::u16string(texts::kSelectionNotTaken));
  offering_ = true;
  pasteSent_ = false;
  read_ = std::move(read);
  if (throughCompositor_) awaitCompositor();
}

// The compositor offers the text to Wayland windows once it has asked which types it comes in;
// a paste key sent before that pastes what the clipboard held before.
void X11FocusedProgram::awaitCompositor() {
  // Its read to keep the text comes next, before the paste key: it is not the paste's.
  const std::int64_t deadline = NowMs() + kMostCompositorWaitMs;
  for (const bool targets : {true, false}) {
    const auto asked = waitFor(deadline, [this, targets](xcb_generic_event_t& e) {
      if ((e.response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
      const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(e);
      return request.selection == atoms_.clipboard && (request.target == atoms_.targets) == targets;
    });
    if (!asked) {
      // A paste key now would paste what the clipboard held before.
      if (targets) throw Failure(std::u16string(texts::kCompositorDidNotTake));
      return;
    }
    take(*asked);
  }
  // And a moment for its offer to reach the window.
  waitFor(NowMs() + kCompositorOfferMs, [](xcb_generic_event_t&) { return false; });
}

void X11FocusedProgram::withdraw() {
  read_ = nullptr;
  if (!offering_) return;
  offering_ = false;
  // PRIMARY would go on offering a text pasted already; CLIPBOARD is given back by the clipboard.
  xcb_connection_t* c = connection_.get();
  const XcbReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr));
  if (owner && owner->owner == window_) xcb_set_selection_owner(c, XCB_WINDOW_NONE, XCB_ATOM_PRIMARY, offeredAt_);
  xcb_flush(c);
}

void X11FocusedProgram::take(xcb_generic_event_t& event) {
  if ((event.response_type & 0x7f) == XCB_SELECTION_REQUEST) {
    serve(reinterpret_cast<const xcb_selection_request_event_t&>(event));
  }
}

void X11FocusedProgram::serve(const xcb_selection_request_event_t& request) {
  xcb_connection_t* c = connection_.get();
  xcb_selection_notify_event_t answer{};
  answer.response_type = XCB_SELECTION_NOTIFY;
  answer.time = request.time;
  answer.requestor = request.requestor;
  answer.selection = request.selection;
  answer.target = request.target;
  answer.property = XCB_ATOM_NONE;
  const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
  const bool current = request.time == XCB_CURRENT_TIME || request.time >= offeredAt_;
  bool textRead = false;
  if (offering_ && current) {
    const xcb_atom_t target = request.target;
    if (target == atoms_.targets) {
      const xcb_atom_t targets[] = {atoms_.targets,   atoms_.timestamp, atoms_.utf8String, atoms_.textPlainUtf8,
                                    atoms_.textPlain, XCB_ATOM_STRING,  atoms_.text};
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, std::size(targets),
                          targets);
      answer.property = property;
    } else if (target == atoms_.timestamp) {
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1, &offeredAt_);
      answer.property = property;
    } else if (target == atoms_.utf8String || target == atoms_.textPlainUtf8 || target == atoms_.textPlain ||
               target == atoms_.text) {
      const xcb_atom_t type = target == atoms_.text ? atoms_.utf8String : target;
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                          static_cast<std::uint32_t>(offeredUtf8_.size()), offeredUtf8_.data());
      answer.property = property;
      textRead = true;
    } else if (target == XCB_ATOM_STRING) {
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_STRING, 8,
                          static_cast<std::uint32_t>(offeredLatin1_.size()), offeredLatin1_.data());
      answer.property = property;
      textRead = true;
    }
  }
  xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
  xcb_flush(c);
  // Only the focused program's read is the paste's: another reader's comes too early.
  // The compositor reads the text as soon as it is offered, to keep it: for a Wayland window only
  // a read after the paste key is the paste's.
  if (textRead && read_ && (pasteSent_ || !throughCompositor_) && pastedInto_ != XCB_WINDOW_NONE &&
      sameProgram(request.requestor, pastedInto_)) {
    // Told from the event loop, once the program has its answer. The compositor passes the text on
    // to the Wayland window through a pipe, and GTK drops a paste whose clipboard changes before
    // it has read it to the end: a moment more for that.
    QTimer::singleShot(throughCompositor_ ? kCompositorPassMs : 0, &context_,
                       [read = std::exchange(read_, nullptr)] { read(); });
  }
}

}  // namespace zumaro::x11
