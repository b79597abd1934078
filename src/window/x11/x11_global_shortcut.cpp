#include "window/x11/x11_global_shortcut.h"

#include <X11/keysym.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "window/x11/xcb_reply.h"

namespace zumaro::x11 {

// The setting's keys are X keysyms already.
static_assert(keysyms::kBackSpace == XK_BackSpace && keysyms::kTab == XK_Tab && keysyms::kReturn == XK_Return &&
              keysyms::kPause == XK_Pause && keysyms::kEscape == XK_Escape && keysyms::kHome == XK_Home &&
              keysyms::kLeft == XK_Left && keysyms::kUp == XK_Up && keysyms::kRight == XK_Right &&
              keysyms::kDown == XK_Down && keysyms::kPageUp == XK_Page_Up && keysyms::kPageDown == XK_Page_Down &&
              keysyms::kEnd == XK_End && keysyms::kPrint == XK_Print && keysyms::kInsert == XK_Insert &&
              keysyms::kKeypadEnter == XK_KP_Enter && keysyms::kF1 == XK_F1 && keysyms::kF1 + 34 == XK_F35 &&
              keysyms::kDelete == XK_Delete && XK_eacute == 0xe9 && XK_Eacute + 0x20 == XK_eacute);

namespace {

// The key codes that give `keysym` in the keyboard mapping as it is now.
std::vector<xcb_keycode_t> KeyCodes(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
  std::vector<xcb_keycode_t> found;
  // A list ended by XCB_NO_SYMBOL, which xcb allocates with malloc.
  const XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
  for (const xcb_keycode_t* code = codes.get(); code != nullptr && *code != XCB_NO_SYMBOL; ++code) {
    found.push_back(*code);
  }
  return found;
}

// The modifier bits that any of `keysyms` sets in the server's modifier mapping; 0 for none.
std::uint16_t ModifierMask(const xcb_get_modifier_mapping_reply_t& mapping, xcb_key_symbols_t* symbols,
                           std::initializer_list<xcb_keysym_t> keysyms) {
  std::vector<xcb_keycode_t> wanted;
  for (const xcb_keysym_t keysym : keysyms) {
    const std::vector<xcb_keycode_t> codes = KeyCodes(symbols, keysym);
    wanted.insert(wanted.end(), codes.begin(), codes.end());
  }
  // Eight modifiers, Shift to Mod5, each with the same number of key codes.
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(&mapping);
  const int perModifier = mapping.keycodes_per_modifier;
  std::uint16_t mask = 0;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int slot = 0; slot < perModifier; ++slot) {
      const xcb_keycode_t code = codes[modifier * perModifier + slot];
      if (code != 0 && std::find(wanted.begin(), wanted.end(), code) != wanted.end()) {
        mask |= static_cast<std::uint16_t>(1u << modifier);
      }
    }
  }
  return mask;
}

xcb_window_t RootWindow(xcb_connection_t* connection, int screenNumber) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 1; ++i) xcb_screen_next(&screens);
  return screens.data->root;
}

}  // namespace

X11GlobalShortcut::Grab X11GlobalShortcut::Take(const ShortcutKey& key, std::function<void()> pressed,
                                                std::function<void(ShortcutProblem)> lost) {
  int screen = 0;
  XcbConnection connection = ConnectXcb(nullptr, &screen);
  if (xcb_connection_has_error(connection.get()) != 0)
    return {.shortcut = nullptr, .problem = ShortcutProblem::RefusedByXServer};
  const xcb_window_t root = RootWindow(connection.get(), screen);
  std::unique_ptr<X11GlobalShortcut> shortcut(
      new X11GlobalShortcut(std::move(connection), root, key, std::move(pressed), std::move(lost)));
  if (shortcut->symbols_ == nullptr) return {.shortcut = nullptr, .problem = ShortcutProblem::RefusedByXServer};
  if (const ShortcutProblem problem = shortcut->grab(); problem != ShortcutProblem::None) {
    return {.shortcut = nullptr, .problem = problem};
  }
  return {.shortcut = std::move(shortcut), .problem = ShortcutProblem::None};
}

X11GlobalShortcut::X11GlobalShortcut(XcbConnection connection, xcb_window_t root, const ShortcutKey& key,
                                     std::function<void()> pressed, std::function<void(ShortcutProblem)> lost)
    : connection_(std::move(connection)),
      root_(root),
      key_(key),
      pressed_(std::move(pressed)),
      lost_(std::move(lost)),
      symbols_(xcb_key_symbols_alloc(connection_.get())),
      pump_(
          connection_.get(), [this](xcb_generic_event_t& event) { onEvent(event); },
          [this] { lose(ShortcutProblem::RefusedByXServer); }) {}

X11GlobalShortcut::~X11GlobalShortcut() { ungrab(); }

ShortcutProblem X11GlobalShortcut::grab() {
  keycodes_ = KeyCodes(symbols_.get(), key_.keysym);
  modifierSets_.clear();
  if (keycodes_.empty()) return ShortcutProblem::NotOnKeyboard;

  xcb_generic_error_t* error = nullptr;
  const XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
      xcb_get_modifier_mapping_reply(connection_.get(), xcb_get_modifier_mapping(connection_.get()), &error));
  const XcbReply<xcb_generic_error_t> mappingError(error);
  if (mapping == nullptr) return ShortcutProblem::RefusedByXServer;
  // Which modifier bit Num Lock, Super and Alt are depends on the server's mapping; Mod2, Mod4
  // and Mod1 on almost every one.
  const std::uint16_t numLock = ModifierMask(*mapping, symbols_.get(), {XK_Num_Lock});
  std::uint16_t meta = ModifierMask(*mapping, symbols_.get(), {XK_Super_L, XK_Super_R});
  if (meta == 0) meta = XCB_MOD_MASK_4;
  std::uint16_t alt = ModifierMask(*mapping, symbols_.get(), {XK_Alt_L, XK_Alt_R});
  if (alt == 0) alt = XCB_MOD_MASK_1;

  std::uint16_t base = 0;
  if ((key_.modifiers & kShiftModifier) != 0) base |= XCB_MOD_MASK_SHIFT;
  if ((key_.modifiers & kControlModifier) != 0) base |= XCB_MOD_MASK_CONTROL;
  if ((key_.modifiers & kAltModifier) != 0) base |= alt;
  if ((key_.modifiers & kMetaModifier) != 0) base |= meta;
  // The server matches the modifiers exactly: the key is grabbed once with each lock on or off.
  for (const std::uint16_t locks : {std::uint16_t{0}, std::uint16_t{XCB_MOD_MASK_LOCK}, numLock,
                                    static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)}) {
    const auto set = static_cast<std::uint16_t>(base | locks);
    if (std::find(modifierSets_.begin(), modifierSets_.end(), set) == modifierSets_.end()) modifierSets_.push_back(set);
  }

  std::vector<xcb_void_cookie_t> cookies;
  for (const xcb_keycode_t code : keycodes_) {
    for (const std::uint16_t set : modifierSets_) {
      cookies.push_back(
          xcb_grab_key_checked(connection_.get(), 0, root_, set, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  }
  ShortcutProblem problem = ShortcutProblem::None;
  for (const xcb_void_cookie_t cookie : cookies) {
    const XcbReply<xcb_generic_error_t> refused(xcb_request_check(connection_.get(), cookie));
    if (refused == nullptr) continue;
    // BadAccess: another client grabbed that key with those modifiers first.
    if (refused->error_code == XCB_ACCESS) {
      problem = ShortcutProblem::Taken;
    } else if (problem == ShortcutProblem::None) {
      problem = ShortcutProblem::RefusedByXServer;
    }
  }
  if (problem == ShortcutProblem::None && xcb_connection_has_error(connection_.get()) != 0) {
    problem = ShortcutProblem::RefusedByXServer;
  }
  // Half a shortcut would work only with some locks on: all of it or nothing.
  if (problem != ShortcutProblem::None) ungrab();
  return problem;
}

void X11GlobalShortcut::ungrab() {
  for (const xcb_keycode_t code : keycodes_) {
    for (const std::uint16_t set : modifierSets_) xcb_ungrab_key(connection_.get(), code, root_, set);
  }
  xcb_flush(connection_.get());
  keycodes_.clear();
  modifierSets_.clear();
  down_ = false;
}

void X11GlobalShortcut::onEvent(xcb_generic_event_t& event) {
  switch (event.response_type & 0x7F) {
    case XCB_KEY_PRESS:
      onKey(reinterpret_cast<const xcb_key_press_event_t&>(event), true);
      break;
    case XCB_KEY_RELEASE:
      onKey(reinterpret_cast<const xcb_key_release_event_t&>(event), false);
      break;
    case XCB_MAPPING_NOTIFY: {
      auto& mapping = reinterpret_cast<xcb_mapping_notify_event_t&>(event);
      if (mapping.request == XCB_MAPPING_POINTER) break;
      // Another layout, or other modifiers: the key may have moved.
      xcb_refresh_keyboard_mapping(symbols_.get(), &mapping);
      ungrab();
      if (const ShortcutProblem problem = grab(); problem != ShortcutProblem::None) lose(problem);
      break;
    }
    default:
      break;
  }
}

void X11GlobalShortcut::onKey(const xcb_key_press_event_t& event, bool press) {
  if (std::find(keycodes_.begin(), keycodes_.end(), event.detail) == keycodes_.end()) return;
  if (!press) {
    down_ = false;
    releasedAt_ = event.time;
    return;
  }
  // A key held down repeats, as presses alone or as a release and a press at the same time.
  const bool repeat = down_ || (releasedAt_ != 0 && event.time == releasedAt_);
  down_ = true;
  if (!repeat) pressed_();
}

void X11GlobalShortcut::lose(ShortcutProblem problem) {
  if (lostTold_) return;
  lostTold_ = true;
  lost_(problem);
}

}  // namespace zumaro::x11
