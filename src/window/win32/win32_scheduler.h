#pragma once

#include <windows.h>

#include <functional>

#include "window/scheduler.h"

namespace zumaro::win32 {

// Calls back through a timer of the window's: its procedure hands WM_TIMER for kTimerId to
// fire().
class Win32Scheduler : public Scheduler {
 public:
  explicit Win32Scheduler(HWND window) : window_(window) {}

  static constexpr UINT_PTR kTimerId = 2;

  // Throws zumaro::Failure with the system's description when the timer cannot be set.
  void runAfter(int delayMs, std::function<void()> callback) override;
  void cancel() override;
  void fire();

 private:
  HWND window_;
  std::function<void()> callback_;
};

}  // namespace zumaro::win32
