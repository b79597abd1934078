#pragma once

#include <QTimer>
#include <functional>

#include "window/scheduler.h"

namespace zumaro::qt {

// Calls back from Qt's event loop, through single-shot timers.
class QtScheduler : public Scheduler {
 public:
  QtScheduler();

  void runAfter(int delayMs, std::function<void()> callback) override;
  void cancel() override;
  void post(std::function<void()> callback) override;

 private:
  QTimer timer_;
  std::function<void()> callback_;
};

}  // namespace zumaro::qt
