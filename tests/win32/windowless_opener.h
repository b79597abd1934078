#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

namespace zumaro::win32::testing {

// Another program that opens the clipboard without a window every few milliseconds, as many do,
// for as long as it lives: such an opening takes the clipboard over from any other one made
// without a window, and closes it under it.
class WindowlessOpener {
 public:
  WindowlessOpener()
      : thread_([this] {
          while (!stop_) {
            if (OpenClipboard(nullptr)) {
              Sleep(1);
              CloseClipboard();
            }
            Sleep(2);
          }
        }) {}
  ~WindowlessOpener() {
    stop_ = true;
    thread_.join();
  }
  WindowlessOpener(const WindowlessOpener&) = delete;
  WindowlessOpener& operator=(const WindowlessOpener&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace zumaro::win32::testing
