#include "window/win32/instance_request.h"

#include <cstring>

namespace zumaro::win32 {
namespace {

constexpr char kShow[] = "show";
constexpr char kKill[] = "kill";
constexpr DWORD kWordBytes = 4;
static_assert(sizeof(kShow) == kWordBytes + 1 && sizeof(kKill) == kWordBytes + 1);

// The running window answers from its message loop, which may still be loading.
constexpr UINT kAnswerMs = 10000;

}  // namespace

std::optional<Request> ReadRequest(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != kRequestMark || data->cbData != kWordBytes || data->lpData == nullptr) {
    return std::nullopt;
  }
  if (std::memcmp(data->lpData, kShow, kWordBytes) == 0) return Request::Show;
  if (std::memcmp(data->lpData, kKill, kWordBytes) == 0) return Request::Kill;
  return std::nullopt;
}

bool SendRequest(HWND window, Request request) {
  DWORD process = 0;
  // This start is the user's latest act: it hands its right to the foreground to the window.
  // Refused, the window only flashes instead of coming forward; the request still goes.
  if (GetWindowThreadProcessId(window, &process) != 0) AllowSetForegroundWindow(process);
  COPYDATASTRUCT data{.dwData = kRequestMark,
                      .cbData = kWordBytes,
                      .lpData = const_cast<char*>(request == Request::Kill ? kKill : kShow)};
  DWORD_PTR taken = FALSE;
  return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kAnswerMs,
                             &taken) != 0 &&
         taken == TRUE;
}

}  // namespace zumaro::win32
