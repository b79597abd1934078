#pragma once

#include <windows.h>

#include <optional>

// What a later start of Zumaro.exe asks of the one already running, as a WM_COPYDATA to its
// window. Any program may send that message: what arrives is read only when it is exactly one
// of these requests.
namespace zumaro::win32 {

// To come forward, or to run the window's command (Alt+K).
enum class Request { Show, Kill };

// The mark a request carries in COPYDATASTRUCT::dwData.
inline constexpr ULONG_PTR kRequestMark = 0x5A554D52;  // "ZUMR"

// The request `data` carries: the mark and the word "show" or "kill", nothing more; none for
// anything else.
std::optional<Request> ReadRequest(const COPYDATASTRUCT* data);

// Sends `request` to the running Zumaro's `window`, letting it come to the front; true when it
// took the request, false when it refused it or did not answer in time.
bool SendRequest(HWND window, Request request);

}  // namespace zumaro::win32
