#include "window/wayland/wayland_keys.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <cstring>

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "window/wayland/unique_fd.h"

namespace zumaro::wayland {
namespace {

// Linux input event codes are the keymap's key codes less this.
constexpr xkb_keycode_t kEvdevOffset = 8;
// The largest keymap taken from the compositor.
constexpr std::uint32_t kMostKeymapBytes = 1u << 20;
constexpr char kApplication[] = "Zumaro";
constexpr char kReason[] = "Copies the selected text and pastes it converted, with Ctrl+Insert and Shift+Insert.";

// The modifiers a shortcut is made of, released on KWin before keys are sent.
constexpr xkb_keysym_t kModifierKeysyms[] = {XKB_KEY_Super_L,   XKB_KEY_Super_R,   XKB_KEY_Shift_L, XKB_KEY_Shift_R,
                                             XKB_KEY_Control_L, XKB_KEY_Control_R, XKB_KEY_Alt_L,   XKB_KEY_Alt_R,
                                             XKB_KEY_Meta_L,    XKB_KEY_Meta_R};

std::uint32_t NowMs() {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The keymap's text in a memory file the compositor maps, with its final NUL, as wl_keyboard's
// keymaps come.
UniqueFd KeymapFile(const std::string& text) {
  UniqueFd fd(memfd_create("zumaro-keymap", MFD_CLOEXEC));
  if (!fd) return fd;
  const std::size_t size = text.size() + 1;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = ::write(fd.get(), text.c_str() + written, size - written);
    if (count <= 0) return UniqueFd();
    written += static_cast<std::size_t>(count);
  }
  return fd;
}

// The keymap of the user's default layout (XKB_DEFAULT_LAYOUT and the rest), for a seat that has
// no keyboard yet to tell its own.
std::string DefaultKeymapText(xkb_context* context) {
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) return {};
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  std::string result = text != nullptr ? text : "";
  std::free(text);
  xkb_keymap_unref(keymap);
  return result;
}

}  // namespace

void WaylandKeys::DisconnectDisplay(wl_display* display) { wl_display_disconnect(display); }
void WaylandKeys::DestroyRegistry(wl_registry* registry) { wl_registry_destroy(registry); }
void WaylandKeys::DestroySeat(wl_seat* seat) { wl_seat_destroy(seat); }
void WaylandKeys::DestroyKeyboard(wl_keyboard* keyboard) { wl_keyboard_destroy(keyboard); }
void WaylandKeys::DestroyVirtualManager(zwp_virtual_keyboard_manager_v1* manager) {
  zwp_virtual_keyboard_manager_v1_destroy(manager);
}
void WaylandKeys::DestroyVirtualKeyboard(zwp_virtual_keyboard_v1* keyboard) {
  zwp_virtual_keyboard_v1_destroy(keyboard);
}
void WaylandKeys::DestroyFakeInput(org_kde_kwin_fake_input* fakeInput) { org_kde_kwin_fake_input_destroy(fakeInput); }
void WaylandKeys::UnrefContext(xkb_context* context) { xkb_context_unref(context); }
void WaylandKeys::UnrefKeymap(xkb_keymap* keymap) { xkb_keymap_unref(keymap); }

std::unique_ptr<WaylandKeys> WaylandKeys::Connect() {
  std::unique_ptr<WaylandKeys> keys(new WaylandKeys);
  if (!keys->connect()) return nullptr;
  return keys;
}

WaylandKeys::~WaylandKeys() {
  notifier_.reset();
  if (display_) wl_display_flush(display_.get());
}

bool WaylandKeys::connect() {
  display_.reset(wl_display_connect(nullptr));
  context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!display_ || !context_) return false;
  static const wl_registry_listener registryListener = {.global = OnGlobal, .global_remove = OnGlobalRemove};
  registry_.reset(wl_display_get_registry(display_.get()));
  if (!registry_) return false;
  wl_registry_add_listener(registry_.get(), &registryListener, this);
  // The globals, then the seat's capabilities, then its keyboard's keymap.
  for (int i = 0; i < 3; ++i) {
    if (wl_display_roundtrip(display_.get()) < 0) return false;
  }
  if (!seat_ || (!virtualManager_ && !fakeInput_)) return false;
  if (virtualManager_) {
    virtualKeyboard_.reset(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(virtualManager_.get(), seat_.get()));
    if (!virtualKeyboard_) return false;
  } else {
    org_kde_kwin_fake_input_authenticate(fakeInput_.get(), kApplication, kReason);
  }
  // A seat with no keyboard yet has no layout the keys could change: the default one serves.
  if (!useKeymap(keymapText_.empty() ? DefaultKeymapText(context_.get()) : keymapText_)) return false;
  // A compositor that refuses the keys says so with an error on the connection.
  if (wl_display_roundtrip(display_.get()) < 0) return false;
  notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_.get()), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, &eventContext_, [this] { dispatch(); });
  return true;
}

void WaylandKeys::OnGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                           std::uint32_t version) {
  auto& keys = *static_cast<WaylandKeys*>(self);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !keys.seat_) {
    static const wl_seat_listener seatListener = {.capabilities = OnCapabilities, .name = nullptr};
    keys.seat_.reset(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
    if (keys.seat_) wl_seat_add_listener(keys.seat_.get(), &seatListener, self);
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    keys.virtualManager_.reset(static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1)));
  } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    // Keys came with version 4.
    keys.fakeInput_.reset(
        static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4)));
  }
}

void WaylandKeys::OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void WaylandKeys::OnCapabilities(void* self, wl_seat* seat, std::uint32_t capabilities) {
  auto& keys = *static_cast<WaylandKeys*>(self);
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0 || keys.keyboard_) return;
  // Only its keymap is listened to: this program has no surface for the keyboard to enter.
  static const wl_keyboard_listener keyboardListener = {
      .keymap = OnKeymap,
      .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
      .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
      .key = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
      .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::uint32_t) {},
      .repeat_info = nullptr,
  };
  keys.keyboard_.reset(wl_seat_get_keyboard(seat));
  if (keys.keyboard_) wl_keyboard_add_listener(keys.keyboard_.get(), &keyboardListener, self);
}

void WaylandKeys::OnKeymap(void* self, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  UniqueFd owned(fd);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0 || size > kMostKeymapBytes) return;
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return;
  // The text ends at its NUL.
  std::string text(static_cast<const char*>(mapped), strnlen(static_cast<const char*>(mapped), size));
  munmap(mapped, size);
  auto& keys = *static_cast<WaylandKeys*>(self);
  keys.keymapText_ = std::move(text);
  // The user changed layout: the keys follow. The keymap the virtual keyboard was given comes
  // back here once it is the seat's, and is not given again.
  if (keys.keymap_ && keys.keymapText_ != keys.uploadedText_) keys.useKeymap(keys.keymapText_);
}

bool WaylandKeys::useKeymap(std::string text) {
  Owned<xkb_keymap, UnrefKeymap> keymap(
      xkb_keymap_new_from_string(context_.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return false;
  keymap_ = std::move(keymap);
  if (virtualKeyboard_) {
    UniqueFd file = KeymapFile(text);
    if (!file) return false;
    zwp_virtual_keyboard_v1_keymap(virtualKeyboard_.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file.get(),
                                   static_cast<std::uint32_t>(text.size() + 1));
    uploadedText_ = std::move(text);
  }
  return true;
}

std::optional<xkb_keycode_t> WaylandKeys::keyOf(xkb_keysym_t keysym) const {
  // The key that gives `keysym` unshifted in the first layout: the one the compositor reads
  // back as that keysym with no other modifier held.
  const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_.get());
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_.get()); key <= last && key >= kEvdevOffset; ++key) {
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), key, 0, 0, &syms);
    for (int i = 0; i < count; ++i) {
      if (syms[i] == keysym) return key;
    }
  }
  return std::nullopt;
}

void WaylandKeys::sendKey(xkb_keycode_t key, bool pressed) {
  const std::uint32_t state = pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
  if (virtualKeyboard_) {
    zwp_virtual_keyboard_v1_key(virtualKeyboard_.get(), NowMs(), key - kEvdevOffset, state);
  } else {
    org_kde_kwin_fake_input_keyboard_key(fakeInput_.get(), key - kEvdevOffset, state);
  }
}

bool WaylandKeys::sendChord(xkb_keysym_t modifier, xkb_keysym_t key) {
  const std::optional<xkb_keycode_t> modifierKey = keyOf(modifier);
  const std::optional<xkb_keycode_t> chordKey = keyOf(key);
  if (!modifierKey || !chordKey) return false;
  if (fakeInput_) releaseModifiers();
  sendKey(*modifierKey, true);
  if (virtualKeyboard_) {
    // A virtual keyboard's modifiers are what its client says they are, not what its keys do.
    Owned<xkb_state, xkb_state_unref> state(xkb_state_new(keymap_.get()));
    if (!state) return false;
    xkb_state_update_key(state.get(), *modifierKey, XKB_KEY_DOWN);
    zwp_virtual_keyboard_v1_modifiers(virtualKeyboard_.get(),
                                      xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED), 0, 0, 0);
  }
  sendKey(*chordKey, true);
  sendKey(*chordKey, false);
  sendKey(*modifierKey, false);
  if (virtualKeyboard_) zwp_virtual_keyboard_v1_modifiers(virtualKeyboard_.get(), 0, 0, 0, 0);
  return wl_display_roundtrip(display_.get()) >= 0;
}

void WaylandKeys::releaseModifiers() {
  if (virtualKeyboard_) {
    zwp_virtual_keyboard_v1_modifiers(virtualKeyboard_.get(), 0, 0, 0, 0);
  } else {
    for (const xkb_keysym_t keysym : kModifierKeysyms) {
      if (const std::optional<xkb_keycode_t> key = keyOf(keysym)) sendKey(*key, false);
    }
  }
  wl_display_flush(display_.get());
}

void WaylandKeys::dispatch() {
  wl_display* display = display_.get();
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) {
      notifier_->setEnabled(false);
      return;
    }
  }
  wl_display_flush(display);
  pollfd ready{wl_display_get_fd(display), POLLIN, 0};
  if (poll(&ready, 1, 0) > 0) {
    if (wl_display_read_events(display) < 0) {
      notifier_->setEnabled(false);
      return;
    }
  } else {
    wl_display_cancel_read(display);
  }
  if (wl_display_dispatch_pending(display) < 0) notifier_->setEnabled(false);
}

}  // namespace zumaro::wayland
