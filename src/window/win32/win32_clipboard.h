#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/clipboard_adapter.h"
#include "window/win32/handles.h"
#include "window/written_text.h"

namespace zumaro::win32 {

// The Windows clipboard: its formats, its secret marks, its Unicode text (CF_UNICODETEXT, from
// which Windows derives the ANSI one and the locale: all four carry the text), and the bytes of
// the formats beside the text, kept and written back.
//
// It has a message-only window of its own, which is told of every change (a clipboard format
// listener), owns what this program writes, and receives the end of each read. What the
// clipboard holds is read on a thread of its own, under one OpenClipboard, with a window of that
// thread's own: an owner that renders its text or its formats late, or never, or a very large
// copy, keeps that thread waiting and not the program's window. Never more than one read runs at
// a time, since a read under way holds the clipboard open: a fetch or a keeping asked for
// meanwhile waits for it, and a fetch is read again if the clipboard changed since. A clipboard
// another program holds open is not waited for by a fetch or a write: they say so (busy), and
// the cycle tries again; a keeping, which has no such end, waits for it a moment itself.
//
// Kept are the formats handed over as global memory ("HTML Format", "Rich Text Format", CF_DIB,
// CF_DIBV5, CF_HDROP, registered formats); a bitmap comes as the CF_DIB Windows makes of it.
// Handle formats (CF_BITMAP, CF_PALETTE, the metafiles), CF_OWNERDISPLAY, private and GDI
// formats and OLE's own bookkeeping are left out: they mean nothing once their program no longer
// owns the clipboard.
class Win32Clipboard : public ClipboardAdapter {
 public:
  // A read that outlasts `patienceMs` ends its fetch with texts::kOwnerSilent. Throws
  // zumaro::Failure with the system's description when its window or its listener cannot be made.
  explicit Win32Clipboard(HINSTANCE instance, DWORD patienceMs = kPatienceMs);
  ~Win32Clipboard() override;
  Win32Clipboard(const Win32Clipboard&) = delete;
  Win32Clipboard& operator=(const Win32Clipboard&) = delete;

  // How long a read may take before its owner counts as not delivering: long enough for a
  // text of tens of MiB to come through a slow system.
  static constexpr DWORD kPatienceMs = 15000;

  std::uint64_t sequence() override;
  void watch(std::function<void()> changed) override;
  void fetch(std::function<void(Fetched)> done) override;
  // Each format beside the text goes back under its own: a registered one under its name,
  // registered again.
  void write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) override;
  // The text is copied ahead into the memory the clipboard is given.
  TextPreparer preparer() const override;
  // Known only while the clipboard is still this program's own write.
  std::optional<bool> holds(std::u16string_view text) override;
  // Read as a fetch is, with the same patience; a format larger than what is left of `mostBytes`,
  // or that its owner does not give, loses them all.
  void keep(const std::vector<std::string>& names, std::size_t mostBytes,
            std::function<void(KeptFormats)> done) override;

  // In the order given, which is the order they were offered in; the program that pasted may
  // still hold the clipboard open a moment, and is waited for.
  void writeFormats(const std::vector<FormatBytes>& formats) override;

  // The window that owns what this program writes.
  HWND window() const { return window_.get(); }

  struct Reading;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Starts a read for the keeping asked for, else for the fetch; a failure to start one ends
  // them both.
  void startReading();
  void readingEnded(std::uint64_t serial);
  void patienceOver();
  // Ends the fetch under way with `fetched`.
  void deliver(Fetched fetched);
  // Ends the keeping under way with `kept`.
  void deliverKept(KeptFormats kept);

  HINSTANCE instance_;
  DWORD patienceMs_;
  UniqueWindow window_;
  std::function<void()> changed_;
  // The end of the fetch under way, until it is called.
  std::function<void(Fetched)> done_;
  // The keeping under way: its end, until it is called, and what it reads. Each one asked for
  // is counted, so that a read for one that was replaced is not taken for the next.
  std::function<void(KeptFormats)> keepDone_;
  std::vector<std::string> keepNames_;
  std::size_t keepMost_ = 0;
  std::uint64_t keepings_ = 0;
  // The read under way, shared with its thread, which may outlive this object.
  std::shared_ptr<Reading> reading_;
  std::uint64_t readings_ = 0;
  // What this program wrote last, and the sequence number the system gave it: while the
  // program still owns the clipboard at that number, the clipboard holds that text.
  WrittenText written_;
  DWORD writtenSequence_ = 0;
  // The changes told and written, which stand in for the sequence number where the system gives
  // none.
  std::uint64_t changes_ = 0;
};

}  // namespace zumaro::win32
