#include "window/win32/open_clipboard.h"

#include <optional>

#include "window/failure.h"
#include "window/win32/system_error.h"

namespace zumaro::win32 {
namespace {

// One try is a short burst of openings: a program that opens the clipboard every few
// milliseconds, woken by the same timer as the window's retries, would otherwise be found
// holding it at every one of them. Between openings the thread yields, and every fourth time
// sleeps a tick: 1 ms under Wine, up to 15.6 ms on Windows; the burst ends after kBurstMs.
constexpr LONGLONG kBurstMs = 10;

// Nothing when the clipboard was opened; else the last opening's error.
std::optional<DWORD> OpenSoon(HWND owner) {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER start{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int opening = 1;; ++opening) {
    if (OpenClipboard(owner)) return std::nullopt;
    const DWORD error = GetLastError();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    if ((now.QuadPart - start.QuadPart) * 1000 >= kBurstMs * frequency.QuadPart) return error;
    Sleep(opening % 4 == 0 ? 1 : 0);
  }
}

}  // namespace

OpenClipboardScope::OpenClipboardScope(HWND owner, int tries) {
  for (int tried = 1;; ++tried) {
    const std::optional<DWORD> error = OpenSoon(owner);
    if (!error) return;
    if (tried >= tries) throw ClipboardBusy(SystemErrorText(*error));
    Sleep(kOpenPauseMs);
  }
}

}  // namespace zumaro::win32
