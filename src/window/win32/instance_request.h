#pragma once

#include <windows.h>

#include <optional>

#include "window/request.h"

// What a later start of Zumaro.exe asks of the one already running, as a WM_COPYDATA to its
// window carrying the request's words (window/request_words.h). Any program may send that
// message: what arrives is read only when it is exactly a request.
namespace zumaro::win32 {

// The mark a request carries in COPYDATASTRUCT::dwData.
inline constexpr ULONG_PTR kRequestMark = 0x5A554D52;  // "ZUMR"

// The request `data` carries: the mark and a request's words, no longer than a request's words
// may be, nothing more; none for anything else.
std::optional<Request> ReadRequest(const COPYDATASTRUCT* data);

// Sends `request` to the running Zumaro's `window`, letting it come to the front; true when it
// took the request, false when it refused it or did not answer in time.
bool SendRequest(HWND window, const Request& request);

}  // namespace zumaro::win32
