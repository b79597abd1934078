#include "window/win32/win32_clipboard.h"

#include "window/win32/system_error.h"

namespace zumaro::win32 {
namespace {

// Another program may hold the clipboard open for a moment.
constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenRetryMs = 10;

class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) {
    for (int attempt = 1; !OpenClipboard(owner); ++attempt) {
      if (attempt == kOpenAttempts) ThrowLastError();
      Sleep(kOpenRetryMs);
    }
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

}  // namespace

std::uint64_t Win32Clipboard::sequence() {
  const DWORD sequence = GetClipboardSequenceNumber();
  if (sequence == 0) return std::uint64_t{1} << 32 | ++looks_;
  return sequence;
}

bool Win32Clipboard::hasText() { return IsClipboardFormatAvailable(CF_UNICODETEXT); }

bool Win32Clipboard::isSecret() {
  // Password managers add this format to what they copy so that clipboard tools leave it alone.
  static const UINT excluded = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
  return excluded != 0 && IsClipboardFormatAvailable(excluded);
}

std::u16string Win32Clipboard::text() {
  const DWORD sequence = GetClipboardSequenceNumber();
  if (sequence != 0 && sequence == readSequence_) return readText_;

  const OpenClipboardScope open(owner_);
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) ThrowLastError();
  const GlobalLockScope lock(data);
  // The text ends at its terminator, or at the end of its memory if another program left none.
  const auto* units = static_cast<const char16_t*>(lock.data());
  const std::size_t capacity = GlobalSize(data) / sizeof(char16_t);
  std::size_t length = 0;
  while (length < capacity && units[length] != u'\0') ++length;
  readText_.assign(units, length);
  readSequence_ = sequence;
  return readText_;
}

void Win32Clipboard::replaceText(std::u16string_view text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) ThrowLastError();
  {
    const GlobalLockScope lock(memory);
    auto* units = static_cast<char16_t*>(lock.data());
    text.copy(units, text.size());
    units[text.size()] = u'\0';
  }
  try {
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
