#pragma once

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <QTimer>
#include <functional>

#include "window/x11/xcb_reply.h"

namespace zumaro::x11 {

// Hands a connection's events, in the order they came, to `take` from the event loop. The socket
// says when events come, but not of those that a reply read on the way (any round trip) left in
// xcb's queue: before the event loop sleeps, the pump looks there too, so that no event waits
// for the next one to be heard.
class XcbEventPump {
 public:
  // `broken` is told after each pump that finds the connection broken; the socket is then no
  // longer watched.
  XcbEventPump(xcb_connection_t* connection, std::function<void(xcb_generic_event_t&)> take,
               std::function<void()> broken = {});
  XcbEventPump(const XcbEventPump&) = delete;
  XcbEventPump& operator=(const XcbEventPump&) = delete;

  // Takes what has come, at most kMostEventsAtOnce: a program that sends events without end does
  // not hold the event loop, which comes back for the rest. Does nothing when called from `take`.
  void pump();
  // The next event that has come, if any, for a caller waiting for one of its own.
  XcbReply<xcb_generic_event_t> next();

  static constexpr int kMostEventsAtOnce = 256;

 private:
  void lookInQueue();

  xcb_connection_t* connection_;
  std::function<void(xcb_generic_event_t&)> take_;
  std::function<void()> broken_;
  QSocketNotifier notifier_;
  QTimer soon_;
  // An event found in the queue before the loop slept, taken before any later one.
  XcbReply<xcb_generic_event_t> queued_;
  bool pumping_ = false;
};

}  // namespace zumaro::x11
