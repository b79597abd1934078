#include "window/win32/win32_scheduler.h"

#include "window/win32/system_error.h"

namespace zumaro::win32 {

void Win32Scheduler::runAfter(int delayMs, std::function<void()> callback) {
  if (SetTimer(window_, kTimerId, static_cast<UINT>(delayMs), nullptr) == 0) ThrowLastError();
  callback_ = std::move(callback);
}

void Win32Scheduler::cancel() {
  KillTimer(window_, kTimerId);
  callback_ = nullptr;
}

void Win32Scheduler::post(std::function<void()> callback) {
  posted_.push_back(std::move(callback));
  if (!PostMessageW(window_, kPosted, 0, 0)) {
    posted_.pop_back();
    ThrowLastError();
  }
}

void Win32Scheduler::runPosted() {
  if (posted_.empty()) return;
  const std::function<void()> callback = std::move(posted_.front());
  posted_.pop_front();
  callback();
}

void Win32Scheduler::fire() {
  // A timer fires again and again until it is killed; the callback may set it anew.
  KillTimer(window_, kTimerId);
  const std::function<void()> callback = std::move(callback_);
  callback_ = nullptr;
  if (callback) callback();
}

}  // namespace zumaro::win32
