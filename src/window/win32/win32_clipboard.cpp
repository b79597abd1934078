#include "window/win32/win32_clipboard.h"

#include <cstring>

#include "window/failure.h"
#include "window/win32/system_error.h"

namespace zumaro::win32 {
namespace {

class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) {
    if (!OpenClipboard(owner)) throw ClipboardBusy(SystemErrorText(GetLastError()));
  }
  ~OpenClipboardScope() { CloseClipboard(); }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
};

class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL memory) : memory_(memory), data_(GlobalLock(memory)) {
    if (data_ == nullptr) ThrowLastError();
  }
  ~GlobalLockScope() { GlobalUnlock(memory_); }
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;
  void* data() const { return data_; }

 private:
  HGLOBAL memory_;
  void* data_;
};

UINT Format(const wchar_t* name) { return RegisterClipboardFormatW(name); }

// The marks password managers and other programs put beside what they copy so that clipboard
// tools leave it alone; read while the clipboard is open.
bool MarkedSecret() {
  static const UINT excluded = Format(L"ExcludeClipboardContentFromMonitorProcessing");
  static const UINT ignored = Format(L"Clipboard Viewer Ignore");
  static const UINT history = Format(L"CanIncludeInClipboardHistory");
  if ((excluded != 0 && IsClipboardFormatAvailable(excluded)) ||
      (ignored != 0 && IsClipboardFormatAvailable(ignored))) {
    return true;
  }
  if (history == 0 || !IsClipboardFormatAvailable(history)) return false;
  // A DWORD: 0 keeps the copy out of the history, and out of Zumaro.
  const HANDLE data = GetClipboardData(history);
  if (data == nullptr || GlobalSize(data) < sizeof(DWORD)) return false;
  const GlobalLockScope lock(data);
  DWORD allowed = 1;
  std::memcpy(&allowed, lock.data(), sizeof(allowed));
  return allowed == 0;
}

std::u16string TextOf(HANDLE data) {
  const GlobalLockScope lock(data);
  // The text ends at its terminator, or at the end of its memory if another program left none.
  const auto* units = static_cast<const char16_t*>(lock.data());
  const std::size_t capacity = GlobalSize(data) / sizeof(char16_t);
  std::size_t length = 0;
  while (length < capacity && units[length] != u'\0') ++length;
  return {units, length};
}

}  // namespace

std::uint64_t Win32Clipboard::sequence() {
  const DWORD sequence = GetClipboardSequenceNumber();
  if (sequence == 0) return std::uint64_t{1} << 32 | ++looks_;
  return sequence;
}

const Win32Clipboard::Look& Win32Clipboard::look() {
  const DWORD sequence = GetClipboardSequenceNumber();
  if (look_ && sequence != 0 && look_->sequence == sequence) return *look_;
  const OpenClipboardScope open(owner_);
  Look look{sequence, IsClipboardFormatAvailable(CF_UNICODETEXT) != 0, MarkedSecret(), {}};
  if (look.hasText && !look.secret) {
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) ThrowLastError();
    look.text = TextOf(data);
  }
  look_ = std::move(look);
  return *look_;
}

void Win32Clipboard::replaceText(std::u16string_view text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) ThrowLastError();
  try {
    {
      const GlobalLockScope lock(memory);
      auto* units = static_cast<char16_t*>(lock.data());
      text.copy(units, text.size());
      units[text.size()] = u'\0';
    }
    const OpenClipboardScope open(owner_);
    if (!EmptyClipboard()) ThrowLastError();
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ThrowLastError();
    // The clipboard owns the memory now.
  } catch (...) {
    GlobalFree(memory);
    throw;
  }
}

}  // namespace zumaro::win32
