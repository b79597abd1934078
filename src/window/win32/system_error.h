#pragma once

#include <windows.h>

#include <string>

namespace zumaro::win32 {

// The system's own description of an error code, in the user's language.
std::u16string SystemErrorText(DWORD code);

// Throws zumaro::Failure with the description of GetLastError().
[[noreturn]] void ThrowLastError();

}  // namespace zumaro::win32
