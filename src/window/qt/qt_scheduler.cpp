#include "window/qt/qt_scheduler.h"

namespace zumaro::qt {

QtScheduler::QtScheduler() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The callback may schedule the next one.
    const std::function<void()> callback = std::move(callback_);
    callback_ = nullptr;
    if (callback) callback();
  });
}

void QtScheduler::runAfter(int delayMs, std::function<void()> callback) {
  callback_ = std::move(callback);
  timer_.start(delayMs);
}

void QtScheduler::cancel() {
  timer_.stop();
  callback_ = nullptr;
}

void QtScheduler::post(std::function<void()> callback) {
  // Dropped with the scheduler, as the timer's own callback is.
  QTimer::singleShot(0, &timer_, std::move(callback));
}

}  // namespace zumaro::qt
