#pragma once

#include <windows.h>

namespace zumaro::win32 {

// The clipboard held open by `owner` for the scope's lifetime. Each try is a short burst of
// openings, the tries `kOpenPauseMs` apart; throws zumaro::ClipboardBusy with the system's
// description when another program held it through them all.
class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner, int tries = 1);
  ~OpenClipboardScope() { CloseClipboard(); }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;

  static constexpr DWORD kOpenPauseMs = 100;
};

}  // namespace zumaro::win32
