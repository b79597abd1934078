#pragma once

#include <string>

// Zumaro.exe /autostart on|off: the value "Zumaro" of the user's Run key, which Windows starts at
// logon. Nothing else sets it: installing does not.
namespace zumaro::app {

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValue[] = L"Zumaro";

struct AutostartOutcome {
  bool done = false;
  // What was done, or what failed, for the user.
  std::u16string said;
};

// Writes the value (on), the program's own path in quotes, or removes it (off).
AutostartOutcome SetAutostart(bool on);

}  // namespace zumaro::app
