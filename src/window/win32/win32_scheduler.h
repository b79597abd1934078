#pragma once

#include <windows.h>

#include <deque>
#include <functional>

#include "window/scheduler.h"

namespace zumaro::win32 {

// Calls back through a timer of the window's, whose procedure hands WM_TIMER for kTimerId to
// fire(), and through messages posted to it, which it hands to runPosted().
class Win32Scheduler : public Scheduler {
 public:
  explicit Win32Scheduler(HWND window) : window_(window) {}

  static constexpr UINT_PTR kTimerId = 2;
  static constexpr UINT kPosted = WM_APP + 3;

  // Throws zumaro::Failure with the system's description when the timer cannot be set.
  void runAfter(int delayMs, std::function<void()> callback) override;
  void cancel() override;
  // Throws zumaro::Failure with the system's description when the message cannot be posted.
  void post(std::function<void()> callback) override;
  void fire();
  // kPosted: runs the callback posted first.
  void runPosted();

 private:
  HWND window_;
  std::function<void()> callback_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace zumaro::win32
