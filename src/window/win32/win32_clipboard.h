#pragma once

#include <windows.h>

#include "window/clipboard.h"

namespace zumaro::win32 {

// The clipboard's Unicode text (CF_UNICODETEXT), from which Windows derives the ANSI one.
class Win32Clipboard : public Clipboard {
 public:
  explicit Win32Clipboard(HWND owner) : owner_(owner) {}

  std::uint64_t sequence() override;
  bool hasText() override;
  std::u16string text() override;
  void replaceText(std::u16string_view text) override;
  bool isSecret() override;

 private:
  HWND owner_;
  // Stands in for the sequence number where the system gives none: every look is then new.
  std::uint64_t looks_ = 0;
  // The text last read, and the clipboard's sequence number then: an unchanged clipboard is
  // not opened again.
  DWORD readSequence_ = 0;
  std::u16string readText_;
};

}  // namespace zumaro::win32
