#include "app/win32/single_instance.h"

#include <utility>

#include "window/win32/form1.h"
#include "window/win32/instance_request.h"

namespace zumaro::app {
namespace {

// How long a later start waits for the first one's window, and how often it looks.
constexpr ULONGLONG kWindowWaitMs = 10000;
constexpr DWORD kLookEveryMs = 50;

}  // namespace

SessionClaim ClaimSession(const Request& request) {
  SessionClaim claim;
  const ULONGLONG deadline = GetTickCount64() + kWindowWaitMs;
  for (;;) {
    win32::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kSessionMutexName));
    const DWORD error = GetLastError();
    if (mutex && error != ERROR_ALREADY_EXISTS) {
      claim.mutex = std::move(mutex);
      claim.outcome = SessionClaim::Outcome::First;
      return claim;
    }
    // One made by a Zumaro with other rights (run as administrator) cannot be opened: it exists.
    if (!mutex && error != ERROR_ACCESS_DENIED) {
      claim.error = error;
      claim.outcome = SessionClaim::Outcome::Alone;
      return claim;
    }
    // Not held by this start: the mutex goes once the running Zumaro ends, and the next look
    // makes it anew.
    mutex.reset();
    if (const HWND window = FindWindowW(win32::Form1::kWindowClass, nullptr)) {
      claim.outcome =
          win32::SendRequest(window, request) ? SessionClaim::Outcome::HandedOver : SessionClaim::Outcome::Unanswered;
      return claim;
    }
    if (GetTickCount64() >= deadline) {
      claim.outcome = SessionClaim::Outcome::Unanswered;
      return claim;
    }
    Sleep(kLookEveryMs);
  }
}

}  // namespace zumaro::app
