#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "window/clipboard.h"
#include "window/written_text.h"

namespace zumaro::win32 {

// The clipboard's Unicode text (CF_UNICODETEXT), from which Windows derives the ANSI one. A
// clipboard that another program holds open is not waited for: ClipboardBusy says so, and the
// cycle tries again from the message loop.
//
// What another program put there is read on a thread of its own: an owner that renders its
// text late, or never, or a very large text, keeps that thread waiting and not the window.
// When a read outlasts a short wait, ClipboardPending says so and the window is sent
// kLookArrived once it has come.
class Win32Clipboard : public Clipboard {
 public:
  explicit Win32Clipboard(HWND owner) : owner_(owner) {}
  ~Win32Clipboard() override;
  Win32Clipboard(const Win32Clipboard&) = delete;
  Win32Clipboard& operator=(const Win32Clipboard&) = delete;

  static constexpr UINT kLookArrived = WM_APP + 1;
  // How long a read is waited for before the window goes on without it.
  static constexpr DWORD kQuickReadMs = 100;
  // How long a read may take before its owner counts as not delivering: long enough for a
  // text of tens of MiB to come through a slow system.
  static constexpr DWORD kPatienceMs = 15000;

  std::uint64_t sequence() override;
  bool hasText() override { return look().hasText; }
  std::u16string text() override;
  void replaceText(std::u16string_view text) override;
  // The text is copied ahead into the memory the clipboard is given.
  TextPreparer preparer() const override;
  void replacePreparedText(std::u16string_view text, PreparedText& prepared) override;
  bool holds(std::u16string_view text) override;
  bool isSecret() override { return look().secret; }

  // What the clipboard held at one sequence number, read under one OpenClipboard: whether it
  // holds text, whether a password manager marked it, and the text unless it is a secret.
  struct Look {
    DWORD sequence;
    bool hasText;
    bool secret;
    std::u16string text;
    // The text was handed over: asked again, it is read again.
    bool textTaken = false;
  };
  struct Reading;

 private:
  Look& look();
  void startReading();

  HWND owner_;
  // What this program wrote last, and the sequence number the system gave it: while the
  // program still owns the clipboard at that number, the clipboard holds that text.
  WrittenText written_;
  DWORD writtenSequence_ = 0;
  std::optional<Look> look_;
  // The read under way, shared with its thread, which may outlive this object.
  std::shared_ptr<Reading> reading_;
  // Stands in for the sequence number where the system gives none: every look is then new.
  std::uint64_t looks_ = 0;
};

}  // namespace zumaro::win32
