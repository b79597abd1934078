#include "window/win32/win32_clipboard.h"

#include <cstring>
#include <memory>

#include "window/failure.h"
#include "window/texts.h"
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

// What the reading thread and the window share; the thread fills it in, then signals `done`.
struct Win32Clipboard::Reading {
  Reading(HWND window, HANDLE event) : owner(window), started(GetTickCount()), done(event) {}
  ~Reading() { CloseHandle(done); }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  HWND owner;
  DWORD started;
  HANDLE done;
  std::optional<Look> look;
  std::optional<std::u16string> failure;
  bool busy = false;
};

namespace {

Win32Clipboard::Look ReadLook() {
  const OpenClipboardScope open(nullptr);
  Win32Clipboard::Look look{
      GetClipboardSequenceNumber(), IsClipboardFormatAvailable(CF_UNICODETEXT) != 0, MarkedSecret(), {}, false};
  if (look.hasText && !look.secret) {
    // An owner that renders late keeps this call, and only this thread, waiting.
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) ThrowLastError();
    look.text = TextOf(data);
  }
  return look;
}

DWORD WINAPI ReadOnItsThread(void* parameter) {
  const std::unique_ptr<std::shared_ptr<Win32Clipboard::Reading>> shared(
      static_cast<std::shared_ptr<Win32Clipboard::Reading>*>(parameter));
  Win32Clipboard::Reading& reading = **shared;
  try {
    reading.look = ReadLook();
  } catch (const ClipboardBusy& busy) {
    reading.busy = true;
    reading.failure = busy.description();
  } catch (const Failure& failure) {
    reading.failure = failure.description();
  } catch (...) {
    reading.failure = std::u16string(texts::kClipboardUnreadable);
  }
  SetEvent(reading.done);
  // A clipboard held by another program is tried again at the window's own pace; told at once,
  // the window would try again at once, and count its tries up in a moment.
  if (!reading.busy) PostMessageW(reading.owner, Win32Clipboard::kLookArrived, 0, 0);
  return 0;
}

}  // namespace

Win32Clipboard::~Win32Clipboard() = default;

std::uint64_t Win32Clipboard::sequence() {
  const DWORD sequence = GetClipboardSequenceNumber();
  if (sequence == 0) return std::uint64_t{1} << 32 | ++looks_;
  return sequence;
}

void Win32Clipboard::startReading() {
  const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr) ThrowLastError();
  auto reading = std::make_shared<Reading>(owner_, done);
  auto* forThread = new std::shared_ptr<Reading>(reading);
  const HANDLE thread = CreateThread(nullptr, 0, ReadOnItsThread, forThread, 0, nullptr);
  if (thread == nullptr) {
    delete forThread;
    ThrowLastError();
  }
  CloseHandle(thread);
  reading_ = std::move(reading);
}

std::u16string Win32Clipboard::text() {
  if (look().textTaken) look_.reset();
  // Handed over rather than copied: the text may be tens of MiB.
  Look& seen = look();
  seen.textTaken = true;
  return std::move(seen.text);
}

Win32Clipboard::Look& Win32Clipboard::look() {
  const DWORD sequence = GetClipboardSequenceNumber();
  if (look_ && sequence != 0 && look_->sequence == sequence) return *look_;
  if (!reading_) startReading();
  if (WaitForSingleObject(reading_->done, kQuickReadMs) != WAIT_OBJECT_0) {
    // Never more than one read at a time: the one under way holds the clipboard open.
    if (GetTickCount() - reading_->started < kPatienceMs) throw ClipboardPending();
    throw Failure(std::u16string(texts::kOwnerSilent));
  }
  const std::shared_ptr<Reading> finished = std::move(reading_);
  reading_.reset();
  if (finished->failure) {
    if (finished->busy) throw ClipboardBusy(*finished->failure);
    throw Failure(*finished->failure);
  }
  if (sequence != 0 && finished->look->sequence != sequence) {
    // Another copy came while this one was read: it is read in turn.
    startReading();
    throw ClipboardPending();
  }
  look_ = std::move(finished->look);
  return *look_;
}

namespace {

// A text copied into movable global memory, as the clipboard takes it; freed unless given away.
class GlobalText : public PreparedText {
 public:
  explicit GlobalText(std::u16string_view text)
      : memory_(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t))) {
    if (memory_ == nullptr) ThrowLastError();
    const GlobalLockScope lock(memory_);
    auto* units = static_cast<char16_t*>(lock.data());
    text.copy(units, text.size());
    units[text.size()] = u'\0';
  }
  ~GlobalText() override {
    if (memory_ != nullptr) GlobalFree(memory_);
  }
  GlobalText(const GlobalText&) = delete;
  GlobalText& operator=(const GlobalText&) = delete;

  HGLOBAL memory() const { return memory_; }
  void givenAway() { memory_ = nullptr; }

 private:
  HGLOBAL memory_;
};

}  // namespace

TextPreparer Win32Clipboard::preparer() const {
  return [](std::u16string_view text) { return std::make_unique<GlobalText>(text); };
}

void Win32Clipboard::replaceText(std::u16string_view text) {
  GlobalText prepared(text);
  replacePreparedText(text, prepared);
}

void Win32Clipboard::replacePreparedText(std::u16string_view text, PreparedText& prepared) {
  auto& global = static_cast<GlobalText&>(prepared);
  written_.forget();
  {
    const OpenClipboardScope open(owner_);
    if (!EmptyClipboard()) ThrowLastError();
    if (SetClipboardData(CF_UNICODETEXT, global.memory()) == nullptr) ThrowLastError();
    // The clipboard owns the memory now.
    global.givenAway();
  }
  written_.remember(text);
  writtenSequence_ = GetClipboardSequenceNumber();
}

bool Win32Clipboard::holds(std::u16string_view text) {
  const bool ownWrite = writtenSequence_ != 0 && owner_ != nullptr &&
                        GetClipboardSequenceNumber() == writtenSequence_ && GetClipboardOwner() == owner_;
  return (ownWrite && written_.is(text)) || Clipboard::holds(text);
}

}  // namespace zumaro::win32
