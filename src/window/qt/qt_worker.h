#pragma once

#include "window/worker.h"

namespace zumaro::qt {

// Runs jobs on Qt's thread pool and their ends on the window's thread; Qt waits for running
// jobs when the program ends.
class QtWorker : public Worker {
 public:
  void run(std::function<void()> job, std::function<void()> done) override;
};

}  // namespace zumaro::qt
