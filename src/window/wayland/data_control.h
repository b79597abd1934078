#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/wayland/unique_fd.h"

struct wl_registry;
struct wl_seat;

namespace zumaro::wayland {

// The ext data-control protocol, and the wlr one it succeeds.
enum class DataControlProtocol { Ext, Wlr };

// A data-control manager the compositor offers, under its name in the registry.
struct DataControlGlobal {
  DataControlProtocol protocol;
  std::uint32_t name;
};

// The data-control protocol whose manager the registry's `interface` is; nothing for any other.
std::optional<DataControlProtocol> DataControlProtocolOf(std::string_view interface);

// What the compositor tells of the clipboard through the data-control objects.
class DataControlEvents {
 public:
  // The clipboard holds another offer, or nothing (DataControl::offered()).
  virtual void onSelection() = 0;
  // A program asks for what this program offered as `source`, as `mimeType`, through `fd`.
  virtual void onSend(std::uint64_t source, std::string_view mimeType, UniqueFd fd) = 0;
  // No program will ask for what this program offered as `source` any more.
  virtual void onSourceGone(std::uint64_t source) = 0;
  // The device is no longer valid: its seat went away.
  virtual void onFinished() = 0;

 protected:
  ~DataControlEvents() = default;
};

// The clipboard's objects of one data-control protocol, each owned from the moment it exists
// and destroyed through its own destroy request: the manager, the seat's device, the offers the
// device tells of, and the sources of what this program put on the clipboard.
class DataControl {
 public:
  // Binds `global` and makes the device of `seat`, whose events go to `events`; nothing when
  // the device cannot be made.
  static std::unique_ptr<DataControl> Bind(wl_registry* registry, const DataControlGlobal& global, wl_seat* seat,
                                           DataControlEvents& events);
  virtual ~DataControl() = default;

  // The MIME types of the clipboard's offer; null when the clipboard is empty.
  virtual const std::vector<std::string>* offered() const = 0;
  // Asks the clipboard's owner to write its content as `mimeType` into `fd`, of which the
  // compositor is sent a copy.
  virtual void receive(const std::string& mimeType, int fd) = 0;
  // Puts on the clipboard a source of this program's, named `source` in the events, offering
  // `mimeTypes`; false when the source cannot be made. A source replaced goes on serving the
  // pastes asked of it before, until the compositor cancels it.
  virtual bool offer(std::uint64_t source, const std::vector<std::string>& mimeTypes) = 0;
  // Leaves the clipboard empty.
  virtual void clear() = 0;
};

}  // namespace zumaro::wayland
