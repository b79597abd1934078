#pragma once

// Zumaro.exe as the programs that drive it start, wait for and close it, and the titles its
// windows show, taken from its own texts.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/driving.h"
#include "window/texts.h"

namespace zumaro::win32::testing {

inline std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

inline const std::wstring kFormCaption = Wide(texts::kFormCaption);
// The title of the boxes shown without one: the manual's, most problems'.
inline const std::wstring kApplicationTitle = Wide(texts::kApplicationTitle);
inline const std::wstring kNothingToConvertTitle = Wide(texts::kNothingToConvertTitle);
inline const std::wstring kCommandFailureTitle = Wide(texts::kCommandFailureTitle);

// Zumaro.exe, started by the driver: the process is the object's until it ends.
class Zumaro {
 public:
  explicit Zumaro(std::wstring exe) : exe_(std::move(exe)) {}
  ~Zumaro() { close(); }
  Zumaro(const Zumaro&) = delete;
  Zumaro& operator=(const Zumaro&) = delete;

  // Starts Zumaro.exe with `arguments`.
  bool start(const std::wstring& arguments = {}) { return StartProgram(exe_, arguments, process_); }

  // Starts Zumaro.exe and waits for its window.
  bool open(const std::wstring& arguments = {}) {
    if (!start(arguments)) return false;
    return WaitFor(
        [&] {
          window = FindWindowW(nullptr, kFormCaption.c_str());
          return window != nullptr && IsWindowVisible(window);
        },
        30000);
  }

  // Waits up to `ms` for the process to end; its status, or -1 when it did not. Notes whether it
  // showed a window of its own meanwhile.
  int wait(int ms = 20000) {
    DWORD status = STILL_ACTIVE;
    WaitFor(
        [&] {
          for (HWND shown : ShownWindows([](HWND window) { return Title(window) == kFormCaption; })) {
            DWORD owner = 0;
            GetWindowThreadProcessId(shown, &owner);
            if (owner == process_.dwProcessId) showedWindow = true;
          }
          return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
        },
        ms);
    if (!GetExitCodeProcess(process_.hProcess, &status) || status == STILL_ACTIVE) return -1;
    return static_cast<int>(status);
  }

  // Runs a later start to its end; its status.
  int run(const std::wstring& arguments) {
    showedWindow = false;
    if (!start(arguments)) return -2;
    const int status = wait();
    end();
    return status;
  }

  // Closes the window as a user would; true when the program then ended by itself.
  bool close() {
    if (process_.hProcess == nullptr) return true;
    PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = wait(10000) >= 0;
    end();
    window = nullptr;
    return ended;
  }

  // Ends the program if it runs still, and lets go of it.
  void end() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hProcess);
    process_ = {};
  }

  // Presses `keys` in the window, brought to the front first.
  void pressKeys(const std::vector<WORD>& keys) {
    SetForegroundWindow(window);
    Pause(100);
    PressKeys(keys);
  }

  const PROCESS_INFORMATION& process() const { return process_; }
  const std::wstring& exe() const { return exe_; }

  HWND window = nullptr;
  bool showedWindow = false;

 private:
  std::wstring exe_;
  PROCESS_INFORMATION process_{};
};

}  // namespace zumaro::win32::testing
