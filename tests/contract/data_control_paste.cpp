#include "contract/data_control_paste.h"

#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <utility>

#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace zumaro::testing {
namespace {

void OnGlobal(void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* objects = static_cast<std::pair<wl_seat*, zwlr_data_control_manager_v1*>*>(self);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && objects->first == nullptr) {
    objects->first = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
    objects->second = static_cast<zwlr_data_control_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
void OnDataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
void OnFinished(void*, zwlr_data_control_device_v1*) {}
void OnPrimary(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  if (offer != nullptr) zwlr_data_control_offer_v1_destroy(offer);
}

}  // namespace

DataControlPaste::DataControlPaste() : display_(wl_display_connect(nullptr)) {
  if (display_ == nullptr) return;
  std::pair<wl_seat*, zwlr_data_control_manager_v1*> objects{nullptr, nullptr};
  static const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};
  wl_registry* registry = wl_display_get_registry(display_);
  wl_registry_add_listener(registry, &registryListener, &objects);
  wl_display_roundtrip(display_);
  wl_registry_destroy(registry);
  seat_ = objects.first;
  manager_ = objects.second;
  if (seat_ == nullptr || manager_ == nullptr) return;
  device_ = zwlr_data_control_manager_v1_get_data_device(manager_, seat_);
  static const zwlr_data_control_device_v1_listener deviceListener = {OnDataOffer, OnSelection, OnFinished, OnPrimary};
  zwlr_data_control_device_v1_add_listener(device_, &deviceListener, this);
  wl_display_roundtrip(display_);
}

DataControlPaste::~DataControlPaste() {
  if (readEnd_ >= 0) close(readEnd_);
  if (selection_ != nullptr) zwlr_data_control_offer_v1_destroy(selection_);
  if (device_ != nullptr) zwlr_data_control_device_v1_destroy(device_);
  if (manager_ != nullptr) zwlr_data_control_manager_v1_destroy(manager_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (display_ != nullptr) wl_display_disconnect(display_);
}

void DataControlPaste::OnSelection(void* self, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  auto& paste = *static_cast<DataControlPaste*>(self);
  if (paste.selection_ != nullptr) zwlr_data_control_offer_v1_destroy(paste.selection_);
  paste.selection_ = offer;
}

bool DataControlPaste::ask(const char* mimeType) {
  int ends[2];
  if (selection_ == nullptr || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  zwlr_data_control_offer_v1_receive(selection_, mimeType, ends[1]);
  close(ends[1]);
  readEnd_ = ends[0];
  return wl_display_roundtrip(display_) >= 0;
}

bool DataControlPaste::read() {
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(readEnd_, buffer, sizeof(buffer));
    if (count > 0) {
      bytes_.append(buffer, static_cast<std::size_t>(count));
    } else {
      return count == 0;
    }
  }
}

}  // namespace zumaro::testing
