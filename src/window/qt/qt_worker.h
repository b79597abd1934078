#pragma once

#include <QObject>
#include <QThreadPool>

#include "window/worker.h"

namespace zumaro::qt {

// Runs jobs on a thread pool of its own and their ends on the window's thread. Going, it waits
// for the jobs under way and drops the ends still to come.
class QtWorker : public Worker {
 public:
  void run(std::function<void()> job, std::function<void()> done) override;

 private:
  // Receives the ends; it outlives the pool, whose jobs post to it until their last.
  QObject ends_;
  QThreadPool pool_;
};

}  // namespace zumaro::qt
