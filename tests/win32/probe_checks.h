#pragma once

// The checks of the programs that drive Zumaro.exe under Wine: printed one a line, as the
// end-to-end scripts print theirs, and their count at the end.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace zumaro::probe {

inline int passes = 0;
inline int failures = 0;

inline std::string Utf8(std::wstring_view text) {
  std::string bytes(text.size() * 3 + 1, '\0');
  bytes.resize(
      static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                                   static_cast<int>(bytes.size()), nullptr, nullptr)));
  return bytes;
}

inline void Check(const char* name, bool ok, const std::string& detail = {}) {
  std::printf("%s: %s%s%s\n", ok ? "ok" : "FAILED", name, ok || detail.empty() ? "" : "\n  ", ok ? "" : detail.c_str());
  std::fflush(stdout);
  ++(ok ? passes : failures);
}

inline void CheckEqual(const char* name, const std::wstring& expected, const std::wstring& actual) {
  Check(name, expected == actual, "expected: " + Utf8(expected) + "\n  actual:   " + Utf8(actual));
}

// Prints the count; the program's exit status.
inline int Summary() {
  std::printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace zumaro::probe
