// Owns the Wayland clipboard with the given formats, as a password manager would, until another
// program takes it: wl_offer [--silent] [--files] MIME VALUE [MIME VALUE]... (through the
// data-control protocol). With --silent it never sends a byte, and holds each reader's pipe open
// until it is ended, as a program that hangs does; with --files, each VALUE names the file whose
// bytes are sent.
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

std::map<std::string, std::string> offers;
bool silent = false;
std::vector<int> heldPipes;
wl_seat* seat = nullptr;
zwlr_data_control_manager_v1* manager = nullptr;
bool cancelled = false;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
    manager = static_cast<zwlr_data_control_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

void OnSend(void*, zwlr_data_control_source_v1*, const char* mimeType, int32_t fd) {
  if (silent) {
    heldPipes.push_back(fd);
    return;
  }
  const std::string& value = offers[mimeType];
  if (write(fd, value.data(), value.size()) < 0) std::perror("wl_offer: write");
  close(fd);
}
void OnCancelled(void*, zwlr_data_control_source_v1*) { cancelled = true; }

// The device's events are not needed; its offers are left to the end of the program.
void OnDataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
void OnSelection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
void OnFinished(void*, zwlr_data_control_device_v1*) { cancelled = true; }
void OnPrimary(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool fromFiles = false;
  for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
    if (std::strcmp(argv[first], "--silent") == 0) {
      silent = true;
    } else if (std::strcmp(argv[first], "--files") == 0) {
      fromFiles = true;
    } else {
      return 2;
    }
  }
  if ((argc - first) % 2 != 0) return 2;
  for (int i = first; i + 1 < argc; i += 2) {
    if (!fromFiles) {
      offers[argv[i]] = argv[i + 1];
      continue;
    }
    std::ifstream file(argv[i + 1], std::ios::binary);
    if (!file) return 2;
    offers[argv[i]].assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return 1;
  static const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &registryListener, nullptr);
  wl_display_roundtrip(display);
  if (seat == nullptr || manager == nullptr) return 1;
  zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(manager, seat);
  static const zwlr_data_control_device_v1_listener deviceListener = {OnDataOffer, OnSelection, OnFinished, OnPrimary};
  zwlr_data_control_device_v1_add_listener(device, &deviceListener, nullptr);
  zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(manager);
  static const zwlr_data_control_source_v1_listener sourceListener = {OnSend, OnCancelled};
  zwlr_data_control_source_v1_add_listener(source, &sourceListener, nullptr);
  for (const auto& [mimeType, value] : offers) zwlr_data_control_source_v1_offer(source, mimeType.c_str());
  zwlr_data_control_device_v1_set_selection(device, source);
  wl_display_roundtrip(display);
  std::puts("ready");
  std::fflush(stdout);
  while ((silent || !cancelled) && wl_display_dispatch(display) >= 0) {
  }
  wl_display_disconnect(display);
  return 0;
}
