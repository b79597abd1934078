#pragma once

#include <xcb/xcb.h>

#include <memory>

namespace zumaro::x11 {

struct DisconnectXcb {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// A connection to the X server, owned from xcb_connect on. One that failed is owned too: xcb
// hands back an object that says why (xcb_connection_has_error), to be disconnected all the same.
using XcbConnection = std::unique_ptr<xcb_connection_t, DisconnectXcb>;

// Connects to `display`, DISPLAY's when null; `screen`, when given, gets the display's screen.
inline XcbConnection ConnectXcb(const char* display = nullptr, int* screen = nullptr) {
  return XcbConnection(xcb_connect(display, screen));
}

}  // namespace zumaro::x11
