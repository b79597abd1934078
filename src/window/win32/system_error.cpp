#include "window/win32/system_error.h"

#include <charconv>
#include <string_view>

#include "window/failure.h"
#include "window/win32/win32_text.h"

namespace zumaro::win32 {

std::u16string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  if (text.empty()) {
    // std::to_wstring would link the C library's whole wide printf (some 20 KB of the program).
    char digits[10];
    const std::string_view number(digits, std::to_chars(digits, digits + sizeof(digits), code).ptr);
    text = L"Erreur ";
    text.append(number.begin(), number.end());
  }
  return FromWide(text);
}

void ThrowLastError() { throw Failure(SystemErrorText(GetLastError())); }

}  // namespace zumaro::win32
