#pragma once

#include <string>

struct wl_display;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;

namespace zumaro::testing {

// Another program's paste through the compositor's wlr data-control protocol, in two steps,
// so that a test can put something between the request and the reading.
class DataControlPaste {
 public:
  // Connects to WAYLAND_DISPLAY and learns the clipboard's offer.
  DataControlPaste();
  ~DataControlPaste();
  DataControlPaste(const DataControlPaste&) = delete;
  DataControlPaste& operator=(const DataControlPaste&) = delete;

  // Asks the clipboard's owner for `mimeType`; returns once the compositor has passed the
  // request on. False when there is no offer to ask.
  bool ask(const char* mimeType);
  // Reads what has come so far; true once the owner has closed the pipe.
  bool read();
  const std::string& bytes() const { return bytes_; }

 private:
  static void OnSelection(void* self, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer);

  wl_display* display_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_data_control_manager_v1* manager_ = nullptr;
  zwlr_data_control_device_v1* device_ = nullptr;
  zwlr_data_control_offer_v1* selection_ = nullptr;
  int readEnd_ = -1;
  std::string bytes_;
};

}  // namespace zumaro::testing
