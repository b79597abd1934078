#pragma once

#include <windows.h>

#include <optional>

#include "window/clipboard.h"

namespace zumaro::win32 {

// The clipboard's Unicode text (CF_UNICODETEXT), from which Windows derives the ANSI one. A
// clipboard that another program holds open is not waited for: ClipboardBusy says so, and the
// cycle tries again from the message loop.
class Win32Clipboard : public Clipboard {
 public:
  explicit Win32Clipboard(HWND owner) : owner_(owner) {}

  std::uint64_t sequence() override;
  bool hasText() override { return look().hasText; }
  std::u16string text() override { return look().text; }
  void replaceText(std::u16string_view text) override;
  bool isSecret() override { return look().secret; }

 private:
  // What the clipboard held at one sequence number, read under one OpenClipboard: whether it
  // holds text, whether a password manager marked it, and the text unless it is a secret.
  struct Look {
    DWORD sequence;
    bool hasText;
    bool secret;
    std::u16string text;
  };
  const Look& look();

  HWND owner_;
  std::optional<Look> look_;
  // Stands in for the sequence number where the system gives none: every look is then new.
  std::uint64_t looks_ = 0;
};

}  // namespace zumaro::win32
