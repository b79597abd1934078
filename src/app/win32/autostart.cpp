#include "app/win32/autostart.h"

#include <windows.h>

#include "window/texts.h"
#include "window/win32/handles.h"
#include "window/win32/system_error.h"

namespace zumaro::app {
namespace {

// The longest path Windows gives a program.
constexpr DWORD kMostPathUnits = 32767;

AutostartOutcome Said(bool done, std::u16string_view start, std::u16string_view end) {
  AutostartOutcome outcome{.done = done, .said = std::u16string(start)};
  outcome.said.append(end.data(), end.size());
  return outcome;
}

AutostartOutcome Failed(LSTATUS status) {
  return Said(false, texts::kAutostartFailed, win32::SystemErrorText(static_cast<DWORD>(status)));
}

}  // namespace

AutostartOutcome SetAutostart(bool on) {
  if (!on) {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
    if (status == ERROR_FILE_NOT_FOUND) return Said(true, texts::kAutostartAlreadyOff, texts::kAutostartRunKey);
    if (status != ERROR_SUCCESS) return Failed(status);
    return Said(true, texts::kAutostartOff, texts::kAutostartRunKey);
  }

  // The program's own path, in quotes so that a path with spaces starts it and nothing else.
  std::wstring command(kMostPathUnits + 2, L'"');
  const DWORD length = GetModuleFileNameW(nullptr, &command[1], kMostPathUnits);
  if (length == 0 || length >= kMostPathUnits) return Failed(static_cast<LSTATUS>(GetLastError()));
  command.resize(length + 2);
  command.back() = L'"';

  LSTATUS status = ERROR_SUCCESS;
  const win32::UniqueKey run = win32::CreateKey(HKEY_CURRENT_USER, kRunKey, KEY_SET_VALUE, status);
  if (!run) return Failed(status);
  status = RegSetValueExW(run.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) return Failed(status);
  return Said(true, texts::kAutostartOn, texts::kAutostartRunKey);
}

}  // namespace zumaro::app
