#include "window/x11/xcb_event_pump.h"

#include <QAbstractEventDispatcher>
#include <utility>

namespace zumaro::x11 {

XcbEventPump::XcbEventPump(xcb_connection_t* connection, std::function<void(xcb_generic_event_t&)> take,
                           std::function<void()> broken)
    : connection_(connection),
      take_(std::move(take)),
      broken_(std::move(broken)),
      notifier_(xcb_get_file_descriptor(connection), QSocketNotifier::Read) {
  QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { pump(); });
  soon_.setSingleShot(true);
  soon_.setInterval(0);
  QObject::connect(&soon_, &QTimer::timeout, &notifier_, [this] { pump(); });
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, &notifier_, [this] { lookInQueue(); });
  }
}

void XcbEventPump::lookInQueue() {
  // Only looked at here: what is found is taken from the loop, as any event is.
  if (queued_ || !notifier_.isEnabled()) return;
  queued_.reset(xcb_poll_for_queued_event(connection_));
  if (queued_) soon_.start();
}

XcbReply<xcb_generic_event_t> XcbEventPump::next() {
  if (queued_) return std::move(queued_);
  return XcbReply<xcb_generic_event_t>(xcb_poll_for_event(connection_));
}

void XcbEventPump::pump() {
  if (pumping_) return;
  pumping_ = true;
  for (int taken = 0; taken < kMostEventsAtOnce; ++taken) {
    const XcbReply<xcb_generic_event_t> event = next();
    if (!event) break;
    take_(*event);
  }
  pumping_ = false;
  if (xcb_connection_has_error(connection_) != 0) {
    notifier_.setEnabled(false);
    soon_.stop();
    if (broken_) broken_();
  }
}

}  // namespace zumaro::x11
