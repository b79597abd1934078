#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "window/focused_program.h"
#include "window/win32/handles.h"
#include "window/win32/notice_window.h"
#include "window/win32/win32_scheduler.h"

namespace zumaro::win32 {

// The program that has the keyboard focus, on Windows: keys sent with SendInput, each marked
// kKeyMark in its dwExtraInfo, and the converted text offered on the clipboard rendered late
// (WM_RENDERFORMAT), so that the program that pastes it is seen reading it. Windows has no
// selection to read without a key. A program that runs with higher rights than this one (as
// administrator) takes no key from it: the copy key says so instead of being sent.
//
// It has a message-only window of its own, which owns the offered text and carries the
// scheduler the conversion waits with, and a NoticeWindow for what it tells.
class Win32FocusedProgram : public FocusedProgram {
 public:
  // Throws zumaro::Failure with the system's description when its windows cannot be made.
  explicit Win32FocusedProgram(HINSTANCE instance);
  ~Win32FocusedProgram() override;
  Win32FocusedProgram(const Win32FocusedProgram&) = delete;
  Win32FocusedProgram& operator=(const Win32FocusedProgram&) = delete;

  // SendInput needs no one's leave.
  void prepareKeys(std::function<void(std::optional<std::u16string>)> ready) override { ready(std::nullopt); }
  bool heldKeysUnseen() override { return false; }
  std::optional<std::u16string> ownSelection() override { return std::nullopt; }
  // Shift, Ctrl, Alt or a Windows key.
  bool keysHeld() override;
  // A key nobody uses goes first while a Windows key or Alt is released, so that the release is
  // not taken for a press of its own (the Start menu, the menu bar).
  void releaseHeldKeys() override;
  // Throws zumaro::Failure when the focused program runs with higher rights than this one, or
  // the keys could not be sent.
  void sendCopyKey() override;
  void sendPasteKey() override;
  // The read is the one the program the paste key went to makes, once it has closed the
  // clipboard again.
  void offer(std::u16string_view text, std::function<void()> read) override;
  void withdraw() override;
  void tell(std::u16string_view text) override { notice_.show(text); }

  // The conversion's own scheduler.
  Scheduler& scheduler() { return scheduler_; }
  HWND window() const { return window_.get(); }

  // In every key's dwExtraInfo: "ZuKy".
  static constexpr ULONG_PTR kKeyMark = 0x5A754B79;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Puts the offered text on the clipboard, which is open.
  void render();
  // Tells `read_` of the read once the clipboard is closed again, or it has waited long enough.
  void readWhenClosed();

  UniqueWindow window_;
  Win32Scheduler scheduler_;
  NoticeWindow notice_;
  // What the clipboard promises while this window owns it.
  std::wstring offered_;
  std::function<void()> read_;
  // The process the paste key went to.
  DWORD pasteProcess_ = 0;
  int closedPolls_ = 0;
};

}  // namespace zumaro::win32
