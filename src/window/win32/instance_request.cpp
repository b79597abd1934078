#include "window/win32/instance_request.h"

#include <string>
#include <string_view>

#include "window/request_words.h"

namespace zumaro::win32 {
namespace {

// The running window answers from its message loop, which may still be loading.
constexpr UINT kAnswerMs = 10000;

}  // namespace

std::optional<Request> ReadRequest(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != kRequestMark || data->cbData > kMostRequestWordBytes ||
      data->lpData == nullptr) {
    return std::nullopt;
  }
  return ReadRequestWords(std::string_view(static_cast<const char*>(data->lpData), data->cbData));
}

bool SendRequest(HWND window, const Request& request) {
  DWORD process = 0;
  // This start is the user's latest act: it hands its right to the foreground to the window.
  // Refused, the window only flashes instead of coming forward; the request still goes.
  if (GetWindowThreadProcessId(window, &process) != 0) AllowSetForegroundWindow(process);
  std::string words = RequestWords(request);
  COPYDATASTRUCT data{.dwData = kRequestMark, .cbData = static_cast<DWORD>(words.size()), .lpData = words.data()};
  DWORD_PTR taken = FALSE;
  return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kAnswerMs,
                             &taken) != 0 &&
         taken == TRUE;
}

}  // namespace zumaro::win32
