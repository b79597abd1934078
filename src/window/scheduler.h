#pragma once

#include <functional>

namespace zumaro {

// Calls back later from the window's event loop: how the conversion cycle runs itself again
// while another program holds the clipboard, and how a box told outside the window's events is
// shown once the loop runs.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs `callback` once, `delayMs` from now, in place of whatever was scheduled before and has
  // not run yet.
  virtual void runAfter(int delayMs, std::function<void()> callback) = 0;
  // Drops what was scheduled and has not run yet.
  virtual void cancel() = 0;
  // Runs `callback` once, as soon as the event loop runs, beside whatever runAfter() holds.
  virtual void post(std::function<void()> callback) = 0;
};

}  // namespace zumaro
