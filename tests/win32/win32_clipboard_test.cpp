#include "window/win32/win32_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "window/failure.h"
#include "window/texts.h"

namespace zumaro::win32 {
namespace {

// Delivers this thread's messages, as the window's event loop does, until `done` holds or a few
// seconds have passed; returns whether it held.
bool Pump(const std::function<bool()>& done, DWORD ms = 5000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

// Every end a fetch was given, shared with it: a fetch may end after the test gave up on it.
struct Ends {
  std::vector<Fetched> fetched;
};

std::function<void(Fetched)> Into(const std::shared_ptr<Ends>& ends) {
  return [ends](Fetched fetched) { ends->fetched.push_back(std::move(fetched)); };
}

Fetched FetchNow(Win32Clipboard& clipboard) {
  const auto ends = std::make_shared<Ends>();
  clipboard.fetch(Into(ends));
  EXPECT_TRUE(Pump([&] { return !ends->fetched.empty(); })) << "the fetch never ended";
  if (ends->fetched.empty()) return Fetched::Failed(u"never fetched");
  return std::move(ends->fetched.front());
}

std::u16string TextOf(const Fetched& fetched) {
  if (!fetched.snapshot) return u"<failed: " + fetched.failure + u">";
  return fetched.snapshot->text;
}

std::vector<std::string> Names(const ClipboardSnapshot& snapshot) {
  std::vector<std::string> names;
  for (const ClipboardFormat& format : snapshot.formats) names.push_back(format.name);
  return names;
}

bool Lists(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void Write(Win32Clipboard& clipboard, std::u16string_view text) {
  const std::unique_ptr<PreparedText> prepared = clipboard.preparer()(text);
  clipboard.write(text, *prepared);
}

// A message-only window of this thread's, for another program's side of the clipboard.
class OtherWindow {
 public:
  OtherWindow() : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
  ~OtherWindow() { DestroyWindow(window_); }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// One format another program offers, with its bytes.
struct Offer {
  UINT format;
  std::string bytes;
};

Offer UnicodeText(std::u16string_view text) {
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  bytes.append(sizeof(char16_t), '\0');
  return {CF_UNICODETEXT, bytes};
}

Offer Registered(const wchar_t* name, std::string bytes) { return {RegisterClipboardFormatW(name), std::move(bytes)}; }

Offer Dword(const wchar_t* name, DWORD value) {
  return Registered(name, std::string(reinterpret_cast<const char*>(&value), sizeof(value)));
}

// A 1 x 1 device-independent bitmap.
Offer Picture() {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = 1;
  header.biHeight = 1;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  std::string bytes(sizeof(header) + 4, '\0');
  std::memcpy(bytes.data(), &header, sizeof(header));
  return {CF_DIB, bytes};
}

// Another program copies `offers`, all made at once.
void Copy(const std::vector<Offer>& offers) {
  const OtherWindow other;
  ASSERT_TRUE(OpenClipboard(other.get()));
  ASSERT_TRUE(EmptyClipboard());
  for (const Offer& offer : offers) {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, offer.bytes.size());
    ASSERT_NE(memory, nullptr);
    std::memcpy(GlobalLock(memory), offer.bytes.data(), offer.bytes.size());
    GlobalUnlock(memory);
    if (SetClipboardData(offer.format, memory) == nullptr) {
      GlobalFree(memory);
      ADD_FAILURE() << "could not offer format " << offer.format;
    }
  }
  CloseClipboard();
}

// Another program that announces a text and renders it only when asked, and then only once
// released: a read meanwhile keeps the clipboard open, waiting.
class LateOwner {
 public:
  explicit LateOwner(std::u16string text)
      : text_(std::move(text)), release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this] { run(); }) {
    while (!announced_) Sleep(10);
  }
  ~LateOwner() {
    release();
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(release_);
  }
  LateOwner(const LateOwner&) = delete;
  LateOwner& operator=(const LateOwner&) = delete;

  bool asked() const { return asked_; }
  void release() { SetEvent(release_); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<LateOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_RENDERFORMAT && wParam == CF_UNICODETEXT) {
      self->asked_ = true;
      WaitForSingleObject(self->release_, INFINITE);
      const Offer offer = UnicodeText(self->text_);
      const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, offer.bytes.size());
      std::memcpy(GlobalLock(memory), offer.bytes.data(), offer.bytes.size());
      GlobalUnlock(memory);
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  void run() {
    threadId_ = GetCurrentThreadId();
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's message queue
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZumaroTestLateOwner";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        windowClass.hInstance, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (OpenClipboard(window)) {
      EmptyClipboard();
      SetClipboardData(CF_UNICODETEXT, nullptr);
      CloseClipboard();
    }
    announced_ = true;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
  }

  std::u16string text_;
  HANDLE release_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<bool> announced_{false};
  std::atomic<bool> asked_{false};
  std::thread thread_;
};

struct FormatsCase {
  const char* what;
  std::vector<Offer> offers;
  std::vector<std::string> listed;
  std::optional<std::u16string> text;
};

TEST(Win32Clipboard, ListsTheFormatsOfferedBesideTheText) {
  const std::vector<std::string> known = {"CF_UNICODETEXT", "HTML Format", "Rich Text Format", "CF_DIB"};
  const std::string html = "Version:0.9\r\nStartHTML:0\r\n<html><body>\xC3\x89l\xC3\xA8ve</body></html>";
  const std::vector<FormatsCase> cases = {
      {"text alone", {UnicodeText(u"Élève")}, {"CF_UNICODETEXT"}, u"Élève"},
      {"text and HTML",
       {UnicodeText(u"Élève"), Registered(L"HTML Format", html)},
       {"CF_UNICODETEXT", "HTML Format"},
       u"Élève"},
      {"text, HTML, RTF and a picture",
       {UnicodeText(u"Noël"), Registered(L"HTML Format", html), Registered(L"Rich Text Format", "{\\rtf1 No\\'ebl}"),
        Picture()},
       {"CF_UNICODETEXT", "HTML Format", "Rich Text Format", "CF_DIB"},
       u"Noël"},
      {"a picture alone", {Picture()}, {"CF_DIB"}, std::nullopt},
  };
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  for (const FormatsCase& copied : cases) {
    SCOPED_TRACE(copied.what);
    Copy(copied.offers);
    const Fetched fetched = FetchNow(clipboard);
    ASSERT_TRUE(fetched.snapshot.has_value()) << std::string(fetched.failure.begin(), fetched.failure.end());
    const std::vector<std::string> names = Names(*fetched.snapshot);
    for (const std::string& name : known) EXPECT_EQ(Lists(names, name), Lists(copied.listed, name)) << name;
    for (const ClipboardFormat& format : fetched.snapshot->formats) EXPECT_EQ(format.size, std::nullopt);
    EXPECT_EQ(fetched.snapshot->hasText, copied.text.has_value());
    EXPECT_EQ(fetched.snapshot->text, copied.text.value_or(u""));
    EXPECT_FALSE(fetched.snapshot->secret);
  }
}

struct MarkCase {
  const wchar_t* mark;
  DWORD value;
  bool secret;
};

TEST(Win32Clipboard, ASecretMarkGivesASecretWithoutItsText) {
  const std::vector<MarkCase> cases = {
      {L"ExcludeClipboardContentFromMonitorProcessing", 1, true},
      {L"Clipboard Viewer Ignore", 1, true},
      {L"CanIncludeInClipboardHistory", 0, true},
      {L"CanIncludeInClipboardHistory", 1, false},
  };
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  for (const MarkCase& marked : cases) {
    SCOPED_TRACE(std::string(marked.mark, marked.mark + std::wcslen(marked.mark)) + " " + std::to_string(marked.value));
    Copy({UnicodeText(u"motdepassé"), Dword(marked.mark, marked.value)});
    const Fetched fetched = FetchNow(clipboard);
    ASSERT_TRUE(fetched.snapshot.has_value());
    EXPECT_EQ(fetched.snapshot->secret, marked.secret);
    EXPECT_TRUE(fetched.snapshot->hasText);
    EXPECT_EQ(fetched.snapshot->text, marked.secret ? u"" : u"motdepassé");
  }
}

TEST(Win32Clipboard, WritesTextOutsideTheAnsiCodePage) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  for (const std::u16string text : {u"Ελληνικά € Œuvre 日本語", u"a\r\nb\n", u""}) {
    Write(clipboard, text);
    const Fetched fetched = FetchNow(clipboard);
    EXPECT_EQ(TextOf(fetched), text);
    EXPECT_TRUE(fetched.snapshot && fetched.snapshot->hasText);
  }
}

TEST(Win32Clipboard, TellsOfEveryChangeFromTheEventLoopOnly) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  int notices = 0;
  clipboard.watch([&] { ++notices; });

  Write(clipboard, u"Noël");
  EXPECT_EQ(notices, 0) << "told from inside write()";
  EXPECT_TRUE(Pump([&] { return notices > 0; })) << "no notice of its own write";

  notices = 0;
  const std::uint64_t before = clipboard.sequence();
  Copy({UnicodeText(u"copié")});
  EXPECT_NE(clipboard.sequence(), before);
  EXPECT_TRUE(Pump([&] { return notices > 0; })) << "no notice of another program's copy";
}

TEST(Win32Clipboard, HoldsWhatItWroteWhileTheClipboardIsStillItsOwn) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  Win32Clipboard other(GetModuleHandleW(nullptr));
  Write(clipboard, u"Noël");
  EXPECT_EQ(GetClipboardOwner(), clipboard.window());
  EXPECT_EQ(clipboard.holds(u"Noël"), true);
  EXPECT_EQ(clipboard.holds(u"Noel"), false);
  Write(other, u"Noël");
  EXPECT_EQ(clipboard.holds(u"Noël"), std::nullopt);
  EXPECT_EQ(other.holds(u"Noël"), true);
  Copy({UnicodeText(u"Noel")});
  EXPECT_EQ(other.holds(u"Noël"), std::nullopt);
}

TEST(Win32Clipboard, AClipboardHeldOpenIsBusyAndLeftAlone) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  Write(clipboard, u"original");
  const OtherWindow other;
  ASSERT_TRUE(OpenClipboard(other.get()));
  try {
    Write(clipboard, u"nouveau");
    ADD_FAILURE() << "a held clipboard was written";
  } catch (const ClipboardBusy& busy) {
    EXPECT_FALSE(busy.description().empty());
  }
  const Fetched held = FetchNow(clipboard);
  EXPECT_TRUE(held.busy);
  EXPECT_FALSE(held.snapshot.has_value());
  EXPECT_FALSE(held.failure.empty());
  CloseClipboard();
  EXPECT_EQ(TextOf(FetchNow(clipboard)), u"original");
}

TEST(Win32Clipboard, AFetchAskedWhileAReadRunsWaitsForItAndReplacesTheFirst) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  LateOwner late(u"rendu tard");
  const auto first = std::make_shared<Ends>();
  const auto second = std::make_shared<Ends>();
  clipboard.fetch(Into(first));
  ASSERT_TRUE(Pump([&] { return late.asked(); }));
  clipboard.fetch(Into(second));
  Pump([] { return false; }, 200);
  EXPECT_TRUE(second->fetched.empty()) << "ended before the read under way";
  late.release();
  ASSERT_TRUE(Pump([&] { return !second->fetched.empty(); }));
  Pump([] { return false; }, 200);
  EXPECT_TRUE(first->fetched.empty()) << "a replaced fetch ended";
  ASSERT_EQ(second->fetched.size(), 1u);
  EXPECT_EQ(TextOf(second->fetched.front()), u"rendu tard");
}

// A read holds the clipboard open under a window of its own: nothing else can take the
// clipboard over from it, not this program's writes, nor a program that opens it without a
// window, which would otherwise close it under the read ("Clipboard not open").
TEST(Win32Clipboard, AReadUnderWayKeepsTheClipboardToItself) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr));
  LateOwner late(u"gardé");
  const auto ends = std::make_shared<Ends>();
  clipboard.fetch(Into(ends));
  ASSERT_TRUE(Pump([&] { return late.asked(); }));

  EXPECT_THROW(Write(clipboard, u"écrit pendant la lecture"), ClipboardBusy);
  std::thread([] {
    if (OpenClipboard(nullptr)) {
      CloseClipboard();
      ADD_FAILURE() << "the clipboard was opened without a window during a read";
    }
  }).join();
  const OtherWindow other;
  if (OpenClipboard(other.get())) {
    CloseClipboard();
    ADD_FAILURE() << "the clipboard was opened during a read";
  }

  late.release();
  ASSERT_TRUE(Pump([&] { return !ends->fetched.empty(); }));
  EXPECT_EQ(TextOf(ends->fetched.front()), u"gardé");
}

TEST(Win32Clipboard, AnOwnerThatNeverRendersEndsTheFetchOnceAfterThePatience) {
  Win32Clipboard clipboard(GetModuleHandleW(nullptr), 300);
  LateOwner late(u"enfin");
  const auto silent = std::make_shared<Ends>();
  clipboard.fetch(Into(silent));
  ASSERT_TRUE(Pump([&] { return !silent->fetched.empty(); }));
  Pump([] { return false; }, 600);
  ASSERT_EQ(silent->fetched.size(), 1u);
  EXPECT_FALSE(silent->fetched.front().busy);
  EXPECT_FALSE(silent->fetched.front().snapshot.has_value());
  EXPECT_EQ(silent->fetched.front().failure, texts::kOwnerSilent);

  // The read still waits on that owner, holding the clipboard: a new fetch ends at once.
  EXPECT_EQ(FetchNow(clipboard).failure, texts::kOwnerSilent);

  // Once the owner renders, the read that waited on it ends and lets go of the clipboard.
  late.release();
  std::u16string text;
  for (int tries = 0; tries < 50 && text != u"enfin"; ++tries) {
    text = TextOf(FetchNow(clipboard));
    if (text != u"enfin") Pump([] { return false; }, 50);
  }
  EXPECT_EQ(text, u"enfin");
}

}  // namespace
}  // namespace zumaro::win32
