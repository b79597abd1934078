#pragma once

#include <QTimer>
#include <functional>

#include "window/scheduler.h"

namespace zumaro::qt {

// Calls back from Qt's event loop, through a single-shot timer.
class QtScheduler : public Scheduler {
 public:
  QtScheduler();

  void runAfter(int delayMs, std::function<void()> callback) override;
  void cancel() override;

 private:
  QTimer timer_;
  std::function<void()> callback_;
};

}  // namespace zumaro::qt
