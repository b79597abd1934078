#pragma once

#include <windows.h>

#include "window/request.h"
#include "window/win32/handles.h"

// One Zumaro.exe per logon session. The first start makes a mutex named in the session's own
// namespace ("Local\"); a later start finds that it exists, finds the first one's window by
// its class and hands it its request as a WM_COPYDATA, then ends. A mutex, not a file: the
// system removes it with the last process that holds it, so a crash leaves nothing behind.
namespace zumaro::app {

inline constexpr wchar_t kSessionMutexName[] = L"Local\\PELMIRA.ZUMARO";

struct SessionClaim {
  enum class Outcome {
    First,       // no Zumaro was running: this one holds `mutex` until it ends
    HandedOver,  // the running Zumaro took the request: this start ends with status 0
    Unanswered,  // a Zumaro runs, but its window did not take the request
    Alone,       // the mutex could not be made (`error` says why): the window starts all the same
  };
  Outcome outcome = Outcome::Alone;
  win32::UniqueHandle mutex;
  DWORD error = ERROR_SUCCESS;
};

// Hands `request` to the Zumaro running in this session, or claims the session. A Zumaro that is
// still making its window is waited for, a few seconds at most; two starts at once end with one
// window, the other start handing over to it.
SessionClaim ClaimSession(const Request& request);

}  // namespace zumaro::app
