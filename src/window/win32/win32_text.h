#pragma once

#include <string>
#include <string_view>

// Text crosses to the Win32 API as UTF-16, which is what wchar_t holds on Windows.
namespace zumaro::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

inline std::u16string FromWide(std::wstring_view text) { return {text.begin(), text.end()}; }

}  // namespace zumaro::win32
