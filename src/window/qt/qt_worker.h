#pragma once

#include <memory>

#include "window/worker.h"

namespace zumaro::qt {

// Runs jobs on Qt's thread pool and their ends on the window's thread. Ends still to come
// when the worker goes are dropped; Qt waits for running jobs when the program ends.
class QtWorker : public Worker {
 public:
  void run(std::function<void()> job, std::function<void()> done) override;

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace zumaro::qt
