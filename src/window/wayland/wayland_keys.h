#pragma once

#include <xkbcommon/xkbcommon.h>

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_keyboard;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct org_kde_kwin_fake_input;

namespace zumaro::wayland {

// Keys sent to the program that has the focus, through the compositor, on a connection of their
// own: wlroots compositors (sway) take them from a virtual keyboard, KWin from its fake input.
// Keys are chosen by keysym and looked up in the seat's keymap, the user's, so that they are the
// same keys on AZERTY, QWERTZ and QWERTY; the virtual keyboard is given that keymap, so that the
// focused program reads the user's layout on and after the keys sent.
class WaylandKeys {
 public:
  // Null where the compositor lets no client send keys.
  static std::unique_ptr<WaylandKeys> Connect();
  ~WaylandKeys();
  WaylandKeys(const WaylandKeys&) = delete;
  WaylandKeys& operator=(const WaylandKeys&) = delete;

  // Presses `key` with `modifier` held, then lets both go; false when a key is not in the keymap
  // or the compositor went away.
  bool sendChord(xkb_keysym_t modifier, xkb_keysym_t key);
  // Lets go every modifier this program's keys may hold; on KWin, whose fake keys share the
  // state of the user's keyboard, also those the user holds.
  void releaseModifiers();

 private:
  template <typename T, void (*Destroy)(T*)>
  struct Destroyer {
    void operator()(T* object) const { Destroy(object); }
  };
  template <typename T, void (*Destroy)(T*)>
  using Owned = std::unique_ptr<T, Destroyer<T, Destroy>>;

  static void DisconnectDisplay(wl_display* display);
  static void DestroyRegistry(wl_registry* registry);
  static void DestroySeat(wl_seat* seat);
  static void DestroyKeyboard(wl_keyboard* keyboard);
  static void DestroyVirtualManager(zwp_virtual_keyboard_manager_v1* manager);
  static void DestroyVirtualKeyboard(zwp_virtual_keyboard_v1* keyboard);
  static void DestroyFakeInput(org_kde_kwin_fake_input* fakeInput);
  static void UnrefContext(xkb_context* context);
  static void UnrefKeymap(xkb_keymap* keymap);

  WaylandKeys() = default;
  bool connect();
  // Takes `text` as the user's keymap: the keys are looked up in it from now on, and the
  // virtual keyboard is given it.
  bool useKeymap(std::string text);
  std::optional<xkb_keycode_t> keyOf(xkb_keysym_t keysym) const;
  void sendKey(xkb_keycode_t key, bool pressed);
  void dispatch();

  static void OnGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* self, wl_registry* registry, std::uint32_t name);
  static void OnCapabilities(void* self, wl_seat* seat, std::uint32_t capabilities);
  static void OnKeymap(void* self, wl_keyboard* keyboard, std::uint32_t format, std::int32_t fd, std::uint32_t size);

  // Declared in the order they are made, so that each is destroyed before what made it.
  Owned<wl_display, DisconnectDisplay> display_;
  Owned<wl_registry, DestroyRegistry> registry_;
  Owned<wl_seat, DestroySeat> seat_;
  Owned<wl_keyboard, DestroyKeyboard> keyboard_;
  Owned<zwp_virtual_keyboard_manager_v1, DestroyVirtualManager> virtualManager_;
  Owned<zwp_virtual_keyboard_v1, DestroyVirtualKeyboard> virtualKeyboard_;
  Owned<org_kde_kwin_fake_input, DestroyFakeInput> fakeInput_;
  Owned<xkb_context, UnrefContext> context_;
  Owned<xkb_keymap, UnrefKeymap> keymap_;
  // The keymap as the seat gave it last, and as the virtual keyboard was given it.
  std::string keymapText_;
  std::string uploadedText_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QObject eventContext_;
};

}  // namespace zumaro::wayland
