#pragma once

#include <functional>

namespace zumaro {

// Runs work that takes long for a large text (folding it, encoding it for the clipboard) away
// from the window's thread, so that the window answers meanwhile.
class Worker {
 public:
  virtual ~Worker() = default;

  // Runs `job` on another thread, then `done` on the window's thread, from its event loop;
  // `done` is dropped when the window is gone by then. `job` touches nothing the window's
  // thread uses.
  virtual void run(std::function<void()> job, std::function<void()> done) = 0;
};

}  // namespace zumaro
