#pragma once

#include <windows.h>

#include "window/worker.h"

namespace zumaro::win32 {

// Runs each job on a thread of its own; the thread then posts kJobDone to the window, whose
// procedure hands it to jobDone(). An end the window no longer takes is dropped.
class Win32Worker : public Worker {
 public:
  explicit Win32Worker(HWND window) : window_(window) {}

  static constexpr UINT kJobDone = WM_APP + 2;

  // Throws zumaro::Failure with the system's description when no thread can be started.
  void run(std::function<void()> job, std::function<void()> done) override;
  // kJobDone's lParam: runs the end of its job.
  static void jobDone(LPARAM task);

 private:
  HWND window_;
};

}  // namespace zumaro::win32
