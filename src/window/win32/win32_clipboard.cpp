#include "window/win32/win32_clipboard.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/failure.h"
#include "window/texts.h"
#include "window/win32/handles.h"
#include "window/win32/message_window.h"
#include "window/win32/open_clipboard.h"
#include "window/win32/system_error.h"

namespace zumaro::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"ZumaroClipboard";
// Posted to the adapter's window by a read that has ended; wParam is the read's serial number.
constexpr UINT kReadEnded = WM_APP + 1;
constexpr UINT_PTR kPatienceTimer = 1;

// A keeping has no busy end for the cycle to try again: it waits itself for a clipboard another
// program holds open, as long as the cycle would for a fetch.
constexpr int kKeepOpenTries = 20;
// Giving the clipboard back comes right after a paste: the program that pasted may still hold
// it open a moment.
constexpr int kGiveBackOpenTries = 5;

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

struct StandardFormat {
  UINT format;
  const char* name;
};

constexpr StandardFormat kStandardFormats[] = {
    {CF_TEXT, "CF_TEXT"},
    {CF_BITMAP, "CF_BITMAP"},
    {CF_METAFILEPICT, "CF_METAFILEPICT"},
    {CF_SYLK, "CF_SYLK"},
    {CF_DIF, "CF_DIF"},
    {CF_TIFF, "CF_TIFF"},
    {CF_OEMTEXT, "CF_OEMTEXT"},
    {CF_DIB, "CF_DIB"},
    {CF_PALETTE, "CF_PALETTE"},
    {CF_PENDATA, "CF_PENDATA"},
    {CF_RIFF, "CF_RIFF"},
    {CF_WAVE, "CF_WAVE"},
    {CF_UNICODETEXT, "CF_UNICODETEXT"},
    {CF_ENHMETAFILE, "CF_ENHMETAFILE"},
    {CF_HDROP, "CF_HDROP"},
    {CF_LOCALE, "CF_LOCALE"},
    {CF_DIBV5, "CF_DIBV5"},
    {CF_OWNERDISPLAY, "CF_OWNERDISPLAY"},
    {CF_DSPTEXT, "CF_DSPTEXT"},
    {CF_DSPBITMAP, "CF_DSPBITMAP"},
    {CF_DSPMETAFILEPICT, "CF_DSPMETAFILEPICT"},
    {CF_DSPENHMETAFILE, "CF_DSPENHMETAFILE"},
};

const char* StandardFormatName(UINT format) {
  for (const StandardFormat& standard : kStandardFormats) {
    if (standard.format == format) return standard.name;
  }
  return nullptr;
}

// The formats that carry the plain text: Windows makes each of the others from any one of them.
bool CarriesPlainText(UINT format) {
  return format == CF_UNICODETEXT || format == CF_TEXT || format == CF_OEMTEXT || format == CF_LOCALE;
}

// Whether a format's data is global memory whose bytes mean the same to any program. Not so: the
// handle formats (a bitmap, whose CF_DIB Windows makes, a palette, the metafiles), CF_OWNERDISPLAY
// (no data), and the private and GDI formats, which only their program reads.
bool HandedOverAsMemory(UINT format) {
  switch (format) {
    case CF_BITMAP:
    case CF_PALETTE:
    case CF_METAFILEPICT:
    case CF_ENHMETAFILE:
    case CF_OWNERDISPLAY:
    case CF_DSPBITMAP:
    case CF_DSPMETAFILEPICT:
    case CF_DSPENHMETAFILE:
      return false;
  }
  return format < CF_PRIVATEFIRST || format > CF_GDIOBJLAST;
}

std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr) != size) return {};
  return bytes;
}

std::wstring WideFromUtf8(const std::string& bytes) {
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                          size) != size) {
    return {};
  }
  return text;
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

// The format FormatName() names `name`, registered again by its name; 0 for a format kept by
// number only, or a name that cannot be registered (GetLastError() says why).
UINT FormatNamed(const std::string& name) {
  for (const StandardFormat& standard : kStandardFormats) {
    if (name == standard.name) return standard.format;
  }
  if (name.starts_with("CF_PRIVATEFIRST+") || name.starts_with("CF_GDIOBJFIRST+") || name.starts_with("#")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::wstring wide = WideFromUtf8(name);
  if (wide.empty()) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return RegisterClipboardFormatW(wide.c_str());
}

// The formats offered, in the owner's order, without their data being made.
std::vector<ClipboardFormat> FormatsOffered() {
  std::vector<ClipboardFormat> formats;
  for (UINT format = 0;;) {
    SetLastError(ERROR_SUCCESS);
    format = EnumClipboardFormats(format);
    if (format == 0) break;
    formats.push_back(
        ClipboardFormat{.name = FormatName(format), .size = std::nullopt, .text = CarriesPlainText(format)});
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

// What a read's thread and the adapter share: the thread fills in `sequence` and `fetched` (or
// `kept`), then sets `ended` and posts kReadEnded.
struct Win32Clipboard::Reading {
  HWND adapter;
  HINSTANCE instance;
  std::uint64_t serial;
  // A keeping's read: the formats `names`, for at most `mostBytes` in all, for the keeping
  // counted `keeping`. Else a fetch's.
  bool keeps = false;
  std::vector<std::string> names;
  std::size_t mostBytes = 0;
  std::uint64_t keeping = 0;
  // The clipboard's sequence number as read, under the same OpenClipboard; 0 when not read.
  DWORD sequence = 0;
  Fetched fetched;
  KeptFormats kept;
  std::atomic<bool> ended{false};
  // The adapter's thread only: the read outlasted kPatienceMs, and its fetch was ended.
  bool overdue = false;
};

namespace {

// What the clipboard holds, under one OpenClipboard with a window of this thread's own: a
// clipboard opened without a window, or with a window another thread opens it with too, can be
// taken over by that thread, which then closes it under this one.
void Read(Win32Clipboard::Reading& reading) {
  const UniqueWindow own = MakeMessageWindow(reading.instance, kWindowClass, nullptr);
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

// OLE's own bookkeeping of a copy, which names the objects and the window of the program that made
// it: stale once another program owns the clipboard.
bool OleBookkeeping(const std::string& name) { return name == "DataObject" || name == "Ole Private Data"; }

// The bytes of the formats asked for, as Read() reads the text: each whole, as its owner gave it.
void Keep(Win32Clipboard::Reading& reading) {
  const UniqueWindow own = MakeMessageWindow(reading.instance, kWindowClass, nullptr);
  const OpenClipboardScope open(own.get(), kKeepOpenTries);
  reading.sequence = GetClipboardSequenceNumber();
  KeptFormats kept;
  std::size_t bytes = 0;
  for (const std::string& name : reading.names) {
    if (OleBookkeeping(name)) continue;
    const UINT format = FormatNamed(name);
    if (format == 0 || !HandedOverAsMemory(format)) continue;
    // An owner that renders late keeps this call, and only this thread, waiting; one that does
    // not render at all loses the formatting.
    const HANDLE data = GetClipboardData(format);
    if (data == nullptr) ThrowLastError();
    // Global memory's size may be rounded up: the bytes beyond the owner's go back with them.
    const SIZE_T size = GlobalSize(data);
    // Empty, or no global memory after all: nothing to give back.
    if (size == 0) continue;
    if (size > reading.mostBytes - bytes) {
      reading.kept = KeptFormats{.formats = {}, .lost = true};
      return;
    }
    bytes += size;
    const GlobalLockScope lock(data);
    kept.formats.push_back(
        FormatBytes{.name = name, .bytes = std::string(static_cast<const char*>(lock.data()), size)});
  }
  reading.kept = std::move(kept);
}

DWORD WINAPI ReadOnItsThread(void* parameter) {
  const std::unique_ptr<std::shared_ptr<Win32Clipboard::Reading>> shared(
      static_cast<std::shared_ptr<Win32Clipboard::Reading>*>(parameter));
  Win32Clipboard::Reading& reading = **shared;
  if (reading.keeps) {
    try {
      Keep(reading);
    } catch (...) {
      // Held open too long by another program, not rendered, or larger than the memory left.
      reading.kept = KeptFormats{.formats = {}, .lost = true};
    }
  } else {
    try {
      Read(reading);
    } catch (const ClipboardBusy& busy) {
      reading.fetched = Fetched::Busy(busy.description());
    } catch (const Failure& failure) {
      reading.fetched = Fetched::Failed(failure.description());
    } catch (...) {
      reading.fetched = Fetched::Failed(std::u16string(texts::kClipboardUnreadable));
    }
  }
  reading.ended.store(true, std::memory_order_release);
  // Refused once the adapter is gone; were it lost otherwise, the patience timer finds the end.
  PostMessageW(reading.adapter, kReadEnded, static_cast<WPARAM>(reading.serial), 0);
  return 0;
}

}  // namespace

Win32Clipboard::Win32Clipboard(HINSTANCE instance, DWORD patienceMs) : instance_(instance), patienceMs_(patienceMs) {
  window_ = MakeMessageWindow(instance_, kWindowClass, WindowProcedure, this);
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

void Win32Clipboard::keep(const std::vector<std::string>& names, std::size_t mostBytes,
                          std::function<void(KeptFormats)> done) {
  keepDone_ = std::move(done);
  keepNames_ = names;
  keepMost_ = mostBytes;
  ++keepings_;
  if (!reading_) {
    startReading();
  } else if (reading_->overdue) {
    deliverKept(KeptFormats{.formats = {}, .lost = true});
  }
}

void Win32Clipboard::startReading() {
  const bool keeps = static_cast<bool>(keepDone_);
  if (!keeps && !done_) return;
  try {
    if (SetTimer(window_.get(), kPatienceTimer, patienceMs_, nullptr) == 0) ThrowLastError();
    auto reading = std::make_shared<Reading>();
    reading->adapter = window_.get();
    reading->instance = instance_;
    reading->serial = ++readings_;
    if (keeps) {
      reading->keeps = true;
      reading->names = keepNames_;
      reading->mostBytes = keepMost_;
      reading->keeping = keepings_;
    }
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
    deliverKept(KeptFormats{.formats = {}, .lost = true});
    deliver(Fetched::Failed(failure.description()));
  } catch (const std::bad_alloc&) {
    deliverKept(KeptFormats{.formats = {}, .lost = true});
    deliver(Fetched::Failed(std::u16string(texts::kClipboardUnreadable)));
  }
}

void Win32Clipboard::readingEnded(std::uint64_t serial) {
  if (!reading_ || reading_->serial != serial || !reading_->ended.load(std::memory_order_acquire)) return;
  KillTimer(window_.get(), kPatienceTimer);
  const std::shared_ptr<Reading> ended = std::move(reading_);
  reading_.reset();
  if (ended->keeps) {
    // A keeping asked for since reads again, with its own names.
    if (keepDone_ && ended->keeping == keepings_) deliverKept(std::move(ended->kept));
  } else if (done_ && (ended->sequence == 0 || ended->sequence == GetClipboardSequenceNumber())) {
    deliver(std::move(ended->fetched));
  }
  // What is still asked for is read in turn: a fetch of a copy that came while this one was read,
  // or one asked for meanwhile. No end waits for a read that outlasted its patience.
  if (!reading_) startReading();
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
  // Nothing else can be read while it holds the clipboard open.
  if (done_) deliver(Fetched::Failed(std::u16string(texts::kOwnerSilent)));
  if (keepDone_) deliverKept(KeptFormats{.formats = {}, .lost = true});
}

void Win32Clipboard::deliver(Fetched fetched) {
  const std::function<void(Fetched)> done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(fetched));
}

void Win32Clipboard::deliverKept(KeptFormats kept) {
  const std::function<void(KeptFormats)> done = std::move(keepDone_);
  keepDone_ = nullptr;
  keepNames_.clear();
  if (done) done(std::move(kept));
}

namespace {

// Bytes copied into movable global memory, as the clipboard takes them; freed unless given away.
class GlobalBlock {
 public:
  explicit GlobalBlock(std::size_t size) : memory_(GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(size, 1))) {
    if (memory_ == nullptr) ThrowLastError();
  }
  GlobalBlock(GlobalBlock&& other) noexcept : memory_(std::exchange(other.memory_, nullptr)) {}
  GlobalBlock& operator=(GlobalBlock&&) = delete;
  ~GlobalBlock() {
    if (memory_ != nullptr) GlobalFree(memory_);
  }

  HGLOBAL memory() const { return memory_; }
  void givenAway() { memory_ = nullptr; }

 private:
  HGLOBAL memory_;
};

// A text in global memory, with its terminator.
class GlobalText : public PreparedText {
 public:
  explicit GlobalText(std::u16string_view text) : block_((text.size() + 1) * sizeof(char16_t)) {
    const GlobalLockScope lock(block_.memory());
    auto* units = static_cast<char16_t*>(lock.data());
    text.copy(units, text.size());
    units[text.size()] = u'\0';
  }
  GlobalBlock& block() { return block_; }

 private:
  GlobalBlock block_;
};

// A format's bytes, put in global memory under the format they were kept from.
struct GlobalFormat {
  UINT format;
  GlobalBlock block;
};

GlobalFormat InGlobalMemory(const FormatBytes& kept) {
  const UINT format = FormatNamed(kept.name);
  if (format == 0) ThrowLastError();
  GlobalFormat global{.format = format, .block = GlobalBlock(kept.bytes.size())};
  const GlobalLockScope lock(global.block.memory());
  kept.bytes.copy(static_cast<char*>(lock.data()), kept.bytes.size());
  return global;
}

}  // namespace

TextPreparer Win32Clipboard::preparer() const {
  return [](std::u16string_view text) { return std::make_unique<GlobalText>(text); };
}

void Win32Clipboard::write(std::u16string_view text, PreparedText& prepared, const std::vector<FormatBytes>& beside) {
  GlobalBlock& textBlock = static_cast<GlobalText&>(prepared).block();
  // Every block is made before the clipboard is emptied, so that it is never left half written
  // for want of memory.
  std::vector<GlobalFormat> formats;
  formats.reserve(beside.size());
  for (const FormatBytes& kept : beside) formats.push_back(InGlobalMemory(kept));
  written_.forget();
  {
    const OpenClipboardScope open(window_.get());
    if (!EmptyClipboard()) ThrowLastError();
    // The richest first, as a program that copies puts them: a program that pastes the first it
    // knows takes the formatting.
    for (GlobalFormat& global : formats) {
      if (SetClipboardData(global.format, global.block.memory()) == nullptr) ThrowLastError();
      // The clipboard owns the memory now.
      global.block.givenAway();
    }
    if (SetClipboardData(CF_UNICODETEXT, textBlock.memory()) == nullptr) ThrowLastError();
    textBlock.givenAway();
  }
  ++changes_;
  written_.remember(text);
  writtenSequence_ = GetClipboardSequenceNumber();
}

void Win32Clipboard::writeFormats(const std::vector<FormatBytes>& formats) {
  std::vector<GlobalFormat> blocks;
  blocks.reserve(formats.size());
  for (const FormatBytes& kept : formats) blocks.push_back(InGlobalMemory(kept));
  written_.forget();
  {
    const OpenClipboardScope open(window_.get(), kGiveBackOpenTries);
    if (!EmptyClipboard()) ThrowLastError();
    for (GlobalFormat& global : blocks) {
      if (SetClipboardData(global.format, global.block.memory()) == nullptr) ThrowLastError();
      global.block.givenAway();
    }
  }
  ++changes_;
}

std::optional<bool> Win32Clipboard::holds(std::u16string_view text) {
  const bool ownWrite =
      writtenSequence_ != 0 && GetClipboardSequenceNumber() == writtenSequence_ && GetClipboardOwner() == window_.get();
  if (!ownWrite) return std::nullopt;
  return written_.is(text);
}

}  // namespace zumaro::win32
