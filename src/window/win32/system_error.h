#pragma once

#include <windows.h>

#include <string>

namespace zumaro::win32 {

// The system's own description of an error code, in the user's language.
std::u16string SystemErrorText(DWORD code);

// Throws zumaro::Failure with the description of GetLastError().
[[noreturn]] void ThrowLastError();
// The same when a call that says so by its BOOL failed.
inline void ThrowLastErrorUnless(BOOL succeeded) {
  if (!succeeded) ThrowLastError();
}

}  // namespace zumaro::win32
