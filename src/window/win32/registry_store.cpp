#include "window/win32/registry_store.h"

#include <windows.h>

#include "window/failure.h"
#include "window/win32/handles.h"
#include "window/win32/system_error.h"

namespace zumaro::win32 {
namespace {

std::wstring Widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

std::wstring KeyPath() { return L"Software\\" + Widen(kSettingsApplication) + L"\\" + Widen(kSettingsSection); }

}  // namespace

std::optional<std::string> RegistryStore::read(const std::string& key) {
  wchar_t value[64];
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, KeyPath().c_str(), Widen(key).c_str(), RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;  // absent, or not a short text: the default serves
  }
  // As UTF-8: a key's name may be a letter beyond ASCII ("Meta+Shift+É").
  char text[sizeof(value) * 3 / 2];
  if (WideCharToMultiByte(CP_UTF8, 0, value, -1, text, sizeof(text), nullptr, nullptr) == 0) return std::nullopt;
  return text;
}

void RegistryStore::write(const std::string& key, const std::string& value) {
  LSTATUS status = ERROR_SUCCESS;
  const UniqueKey section = CreateKey(HKEY_CURRENT_USER, KeyPath().c_str(), KEY_SET_VALUE, status);
  if (!section) throw Failure(SystemErrorText(static_cast<DWORD>(status)));
  const std::wstring text = Widen(value);
  status = RegSetValueExW(section.get(), Widen(key).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) throw Failure(SystemErrorText(static_cast<DWORD>(status)));
}

}  // namespace zumaro::win32
