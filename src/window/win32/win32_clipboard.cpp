#include "window/win32/win32_clipboard.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "window/failure.h"
#include "window/texts.h"
#include "window/win32/handles.h"
#include "window/win32/system_error.h"

namespace zumaro::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"ZumaroClipboard";
// Posted to the adapter's window by a read that has ended; wParam is the read's serial number.
constexpr UINT kReadEnded = WM_APP + 1;
constexpr UINT_PTR kPatienceTimer = 1;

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

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ThrowLastError();
}

// A message-only window of the class; `self` is handed to its procedure.
UniqueWindow MessageWindow(HINSTANCE instance, void* self) {
  UniqueWindow window(CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, self));
  if (!window) ThrowLastError();
  return window;
}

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

const char* StandardFormatName(UINT format) {
  switch (format) {
    case CF_TEXT:
      return "CF_TEXT";
    case CF_BITMAP:
      return "CF_BITMAP";
    case CF_METAFILEPICT:
      return "CF_METAFILEPICT";
    case CF_SYLK:
      return "CF_SYLK";
    case CF_DIF:
      return "CF_DIF";
    case CF_TIFF:
      return "CF_TIFF";
    case CF_OEMTEXT:
      return "CF_OEMTEXT";
    case CF_DIB:
      return "CF_DIB";
    case CF_PALETTE:
      return "CF_PALETTE";
    case CF_PENDATA:
      return "CF_PENDATA";
    case CF_RIFF:
      return "CF_RIFF";
    case CF_WAVE:
      return "CF_WAVE";
    case CF_UNICODETEXT:
      return "CF_UNICODETEXT";
    case CF_ENHMETAFILE:
      return "CF_ENHMETAFILE";
    case CF_HDROP:
      return "CF_HDROP";
    case CF_LOCALE:
      return "CF_LOCALE";
    case CF_DIBV5:
      return "CF_DIBV5";
    case CF_OWNERDISPLAY:
      return "CF_OWNERDISPLAY";
    case CF_DSPTEXT:
      return "CF_DSPTEXT";
    case CF_DSPBITMAP:
      return "CF_DSPBITMAP";
    case CF_DSPMETAFILEPICT:
      return "CF_DSPMETAFILEPICT";
    case CF_DSPENHMETAFILE:
      return "CF_DSPENHMETAFILE";
  }
  return nullptr;
}

std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr) != size) return {};
  return bytes;
}

// A format under its CF_ name, a registered one under the name it was registered with, as
// UTF-8; any other by its number.
std::string FormatName(UINT format) {
  if (const char* name = StandardFormatName(format)) return name;
  if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) {
    return "CF_PRIVATEFIRST+" + std::to_string(format - CF_PRIVATEFIRST);
  }
  if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) {
    return "CF_GDIOBJFIRST+" + std::to_string(format - CF_GDIOBJFIRST);
  }
  wchar_t name[256];
  const int length = GetClipboardFormatNameW(format, name, 256);
  if (length > 0) {
    std::string utf8 = Utf8(name, length);
    if (!utf8.empty()) return utf8;
  }
  return "#" + std::to_string(format);
}

// The formats offered, in the owner's order, without their data being made.
std::vector<ClipboardFormat> FormatsOffered() {
  std::vector<ClipboardFormat> formats;
  for (UINT format = 0;;) {
    SetLastError(ERROR_SUCCESS);
    format = EnumClipboardFormats(format);
    if (format == 0) break;
    formats.push_back(ClipboardFormat{.name = FormatName(format), .size = std::nullopt});
  }
  if (GetLastError() != ERROR_SUCCESS) ThrowLastError();
  return formats;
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

// What a read's thread and the adapter share: the thread fills in `sequence` and `fetched`,
// then sets `ended` and posts kReadEnded.
struct Win32Clipboard::Reading {
  HWND adapter;
  HINSTANCE instance;
  std::uint64_t serial;
  // The clipboard's sequence number as read, under the same OpenClipboard; 0 when not read.
  DWORD sequence = 0;
  Fetched fetched;
  std::atomic<bool> ended{false};
  // The adapter's thread only: the read outlasted kPatienceMs, and its fetch was ended.
  bool overdue = false;
};

namespace {

// What the clipboard holds, under one OpenClipboard with a window of this thread's own: a
// clipboard opened without a window, or with a window another thread opens it with too, can be
// taken over by that thread, which then closes it under this one.
void Read(Win32Clipboard::Reading& reading) {
  const UniqueWindow own = MessageWindow(reading.instance, nullptr);
  const OpenClipboardScope open(own.get());
  reading.sequence = GetClipboardSequenceNumber();
  ClipboardSnapshot snapshot;
  snapshot.formats = FormatsOffered();
  snapshot.hasText = IsClipboardFormatAvailable(CF_UNICODETEXT) != 0;
  snapshot.secret = MarkedSecret();
  if (snapshot.hasText && !snapshot.secret) {
    // An owner that renders late keeps this call, and only this thread, waiting.
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) ThrowLastError();
    snapshot.text = TextOf(data);
  }
  reading.fetched = Fetched::Of(std::move(snapshot));
}

DWORD WINAPI ReadOnItsThread(void* parameter) {
  const std::unique_ptr<std::shared_ptr<Win32Clipboard::Reading>> shared(
      static_cast<std::shared_ptr<Win32Clipboard::Reading>*>(parameter));
  Win32Clipboard::Reading& reading = **shared;
  try {
    Read(reading);
  } catch (const ClipboardBusy& busy) {
    reading.fetched = Fetched::Busy(busy.description());
  } catch (const Failure& failure) {
    reading.fetched = Fetched::Failed(failure.description());
  } catch (...) {
    reading.fetched = Fetched::Failed(std::u16string(texts::kClipboardUnreadable));
  }
  reading.ended.store(true, std::memory_order_release);
  // Refused once the adapter is gone; were it lost otherwise, the patience timer finds the end.
  PostMessageW(reading.adapter, kReadEnded, static_cast<WPARAM>(reading.serial), 0);
  return 0;
}

}  // namespace

Win32Clipboard::Win32Clipboard(HINSTANCE instance, DWORD patienceMs) : instance_(instance), patienceMs_(patienceMs) {
  RegisterWindowClass(instance_, WindowProcedure);
  window_ = MessageWindow(instance_, this);
  if (!AddClipboardFormatListener(window_.get())) ThrowLastError();
}

Win32Clipboard::~Win32Clipboard() {
  KillTimer(window_.get(), kPatienceTimer);
  RemoveClipboardFormatListener(window_.get());
  window_.reset();
}

LRESULT CALLBACK Win32Clipboard::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Clipboard*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // A read's own window has no adapter: it only opens the clipboard.
    if (self != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Clipboard*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->handleMessage(window, message, wParam, lParam);
}

LRESULT Win32Clipboard::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLIPBOARDUPDATE:
      ++changes_;
      if (changed_) changed_();
      return 0;
    case kReadEnded:
      readingEnded(static_cast<std::uint64_t>(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kPatienceTimer) patienceOver();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::uint64_t Win32Clipboard::sequence() {
  const DWORD sequence = GetClipboardSequenceNumber();
  if (sequence == 0) return std::uint64_t{1} << 32 | changes_;
  return sequence;
}

void Win32Clipboard::watch(std::function<void()> changed) { changed_ = std::move(changed); }

void Win32Clipboard::fetch(std::function<void(Fetched)> done) {
  done_ = std::move(done);
  if (!reading_) {
    startReading();
  } else if (reading_->overdue) {
    // Its owner still keeps the clipboard open through it: a new read would wait for it too.
    deliver(Fetched::Failed(std::u16string(texts::kOwnerSilent)));
  }
  // Else the read under way holds the clipboard open: the fetch waits for it, and reads again if
  // the clipboard changed since.
}

void Win32Clipboard::startReading() {
  try {
    if (SetTimer(window_.get(), kPatienceTimer, patienceMs_, nullptr) == 0) ThrowLastError();
    auto reading = std::make_shared<Reading>();
    reading->adapter = window_.get();
    reading->instance = instance_;
    reading->serial = ++readings_;
    auto forThread = std::make_unique<std::shared_ptr<Reading>>(reading);
    const HANDLE thread = CreateThread(nullptr, 0, ReadOnItsThread, forThread.get(), 0, nullptr);
    if (thread == nullptr) {
      const DWORD error = GetLastError();
      KillTimer(window_.get(), kPatienceTimer);
      throw Failure(SystemErrorText(error));
    }
    // The thread owns it now.
    forThread.release();
    CloseHandle(thread);
    reading_ = std::move(reading);
  } catch (const Failure& failure) {
    deliver(Fetched::Failed(failure.description()));
  } catch (const std::bad_alloc&) {
    deliver(Fetched::Failed(std::u16string(texts::kClipboardUnreadable)));
  }
}

void Win32Clipboard::readingEnded(std::uint64_t serial) {
  if (!reading_ || reading_->serial != serial || !reading_->ended.load(std::memory_order_acquire)) return;
  KillTimer(window_.get(), kPatienceTimer);
  const std::shared_ptr<Reading> ended = std::move(reading_);
  reading_.reset();
  // No fetch waits for a read that outlasted its patience.
  if (!done_) return;
  if (ended->sequence != 0 && ended->sequence != GetClipboardSequenceNumber()) {
    // Another copy came while this one was read: it is read in turn.
    startReading();
    return;
  }
  deliver(std::move(ended->fetched));
}

void Win32Clipboard::patienceOver() {
  KillTimer(window_.get(), kPatienceTimer);
  if (!reading_) return;
  if (reading_->ended.load(std::memory_order_acquire)) {
    // Its notice never came.
    readingEnded(reading_->serial);
    return;
  }
  reading_->overdue = true;
  if (done_) deliver(Fetched::Failed(std::u16string(texts::kOwnerSilent)));
}

void Win32Clipboard::deliver(Fetched fetched) {
  const std::function<void(Fetched)> done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(fetched));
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

void Win32Clipboard::write(std::u16string_view text, PreparedText& prepared) {
  auto& global = static_cast<GlobalText&>(prepared);
  written_.forget();
  {
    const OpenClipboardScope open(window_.get());
    if (!EmptyClipboard()) ThrowLastError();
    if (SetClipboardData(CF_UNICODETEXT, global.memory()) == nullptr) ThrowLastError();
    // The clipboard owns the memory now.
    global.givenAway();
  }
  ++changes_;
  written_.remember(text);
  writtenSequence_ = GetClipboardSequenceNumber();
}

std::optional<bool> Win32Clipboard::holds(std::u16string_view text) {
  const bool ownWrite =
      writtenSequence_ != 0 && GetClipboardSequenceNumber() == writtenSequence_ && GetClipboardOwner() == window_.get();
  if (!ownWrite) return std::nullopt;
  return written_.is(text);
}

}  // namespace zumaro::win32
