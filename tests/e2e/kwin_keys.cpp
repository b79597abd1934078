// Presses keys in a KWin session as if they were typed, through KWin's fake input protocol
// (which KWin grants when started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1):
// kwin_keys [--hold SECONDS] CODE... presses the Linux key codes in order and releases them in
// reverse order, SECONDS later with --hold.
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && fakeInput == nullptr && version >= 4) {
    fakeInput =
        static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

int main(int argc, char** argv) {
  unsigned hold = 0;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--hold") == 0) {
    hold = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    first = 3;
  }
  std::vector<uint32_t> keys;
  for (int i = first; i < argc; ++i) keys.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("kwin_keys: no Wayland display\n", stderr);
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (fakeInput == nullptr) {
    std::fputs("kwin_keys: the compositor offers no org_kde_kwin_fake_input version 4\n", stderr);
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fakeInput, "kwin_keys", "end-to-end tests");
  for (uint32_t key : keys) org_kde_kwin_fake_input_keyboard_key(fakeInput, key, WL_KEYBOARD_KEY_STATE_PRESSED);
  if (hold > 0) {
    wl_display_roundtrip(display);
    sleep(hold);
  }
  for (auto key = keys.rbegin(); key != keys.rend(); ++key)
    org_kde_kwin_fake_input_keyboard_key(fakeInput, *key, WL_KEYBOARD_KEY_STATE_RELEASED);
  const bool sent = wl_display_roundtrip(display) >= 0;
  org_kde_kwin_fake_input_destroy(fakeInput);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return sent ? 0 : 1;
}
