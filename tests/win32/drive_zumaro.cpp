// Drives the real Zumaro.exe from another program, as a user's mail program and keyboard
// would: the clipboard, the keys, the window's styles and rectangle, and the registry.
// Usage: drive_zumaro PATH_TO_ZUMARO_EXE [MARKER_FILE]
//        drive_zumaro PATH_TO_ZUMARO_EXE --large MEBI  (measures a large copy; checks nothing)
//        drive_zumaro PATH_TO_ZUMARO_EXE --copies N    (N prefixed copies in a row, each converted)
// While Zumaro shows a converted text, MARKER_FILE is created and kept for three seconds, so
// that a screenshot can be taken. Zumaro's start made to fail is zumaro_start_failure.exe, run
// from beside this program.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "win32/driving.h"
#include "win32/probe_checks.h"
#include "win32/windowless_opener.h"
#include "win32/zumaro_exe.h"
#include "window/texts.h"
#include "zumaro_version.h"

namespace {

using namespace zumaro::win32::testing;
using zumaro::probe::Check;
using zumaro::probe::CheckEqual;
using zumaro::probe::Summary;
using zumaro::probe::Utf8;
namespace texts = zumaro::texts;

const wchar_t kSection[] = L"Software\\PELMIRA\\ZUMARO";
constexpr WPARAM kMnuABOUT = 103;

// This program's window, as another program's: it owns what this program copies.
HWND self = nullptr;

void SetClipboard(const std::wstring& text) { SetClipboardText(self, text); }
std::wstring Clipboard() { return ClipboardText(self); }
std::wstring AwaitClipboard(const std::wstring& expected, int ms) { return AwaitClipboardText(self, expected, ms); }

// A format another program copies, with its bytes.
struct Format {
  const wchar_t* name;
  UINT id;
  std::string bytes;
};

// What a word processor copies beside `text`: HTML, RTF and a picture of `width` x 16 pixels.
std::vector<Format> RichFormats(const std::wstring& text, int width = 64) {
  const std::string html = "Version:0.9\r\nStartHTML:0\r\n<html><body><b>" + Utf8(text) + "</b></body></html>";
  const std::string rtf = "{\\rtf1 \\b " + Utf8(text) + "}";
  return {{L"HTML Format", RegisterClipboardFormatW(L"HTML Format"), html + '\0'},
          {L"Rich Text Format", RegisterClipboardFormatW(L"Rich Text Format"), rtf + '\0'},
          {L"CF_DIB", CF_DIB, DibBytes(width, 16)}};
}

// Copies `text` with a mark a password manager adds, as its format `mark` holding the DWORD
// `value`.
void CopyMarked(const std::wstring& text, const wchar_t* mark, DWORD value) {
  if (!OpenClipboardWith(self)) return;
  WriteText(text);
  PutOnClipboard(RegisterClipboardFormatW(mark), &value, sizeof(value));
  CloseClipboard();
}

// Copies a picture (a 1 x 1 device-independent bitmap), and nothing else.
void CopyPicture() {
  if (!OpenClipboardWith(self)) return;
  EmptyClipboard();
  const std::string picture = DibBytes(1, 1);
  PutOnClipboard(CF_DIB, picture.data(), picture.size());
  CloseClipboard();
}

// Copies `text` with `beside`, each format with its bytes, as a word processor does.
void CopyRich(const std::wstring& text, const std::vector<Format>& beside) {
  if (!OpenClipboardWith(self)) return;
  WriteText(text);
  for (const Format& format : beside) PutOnClipboard(format.id, format.bytes.data(), format.bytes.size());
  CloseClipboard();
}

// The bytes of `format` on the clipboard, as far as `length` goes (Windows may round a block's
// size up); nothing when it is not there.
std::optional<std::string> ClipboardBytes(UINT format, std::size_t length) {
  if (!OpenClipboardWith(self)) return std::nullopt;
  std::optional<std::string> bytes;
  if (const HANDLE data = GetClipboardData(format)) {
    if (const void* locked = GlobalLock(data)) {
      bytes.emplace(static_cast<const char*>(locked), std::min<std::size_t>(GlobalSize(data), length));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return bytes;
}

// The names of `formats` the clipboard offers, one after another.
std::wstring Offered(const std::vector<Format>& formats) {
  std::wstring offered;
  for (const Format& format : formats) {
    if (IsClipboardFormatAvailable(format.id)) offered += (offered.empty() ? L"" : L" ") + std::wstring(format.name);
  }
  return offered;
}

// The names of `formats` the clipboard does not give back as they were written.
std::wstring NotGivenBack(const std::vector<Format>& formats) {
  std::wstring missing;
  for (const Format& format : formats) {
    if (ClipboardBytes(format.id, format.bytes.size()) != format.bytes) {
      missing += (missing.empty() ? L"" : L" ") + std::wstring(format.name);
    }
  }
  return missing;
}

// Closes a box Zumaro shows, as its close button does, and waits for every box of its title to
// go.
void CloseBox(HWND box, const std::wstring& title) {
  PostMessageW(box, WM_CLOSE, 0, 0);
  WaitFor([&] { return CountBoxes(title) == 0; }, 3000);
}

// Whether a window of the program owns the clipboard.
bool OwnsClipboard(const Zumaro& zumaro) {
  DWORD owner = 0;
  const HWND window = GetClipboardOwner();
  return window != nullptr && GetWindowThreadProcessId(window, &owner) != 0 && owner == zumaro.process().dwProcessId;
}

// The memory the program holds now, of its own, in MiB.
double PrivateMiB(const Zumaro& zumaro) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(zumaro.process().hProcess, &counters, sizeof(counters))) return 0;
  return static_cast<double>(counters.PagefileUsage) / (1 << 20);
}

// The most memory the program has held, in MiB.
double PeakMemoryMiB(const Zumaro& zumaro) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(zumaro.process().hProcess, &counters, sizeof(counters))) return 0;
  return static_cast<double>(std::max(counters.PeakWorkingSetSize, counters.PeakPagefileUsage)) / (1 << 20);
}

RECT Rect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

std::wstring Describe(const RECT& rect) {
  return std::to_wstring(rect.left) + L" " + std::to_wstring(rect.top) + L" " +
         std::to_wstring(rect.right - rect.left) + L" " + std::to_wstring(rect.bottom - rect.top);
}

// Another program that announces a text and renders it only when asked, as many editors do,
// but freezes for `frozenMs` first: it answers no message meanwhile.
class LateOwner {
 public:
  LateOwner(std::wstring text, int frozenMs) : text_(std::move(text)), thread_([this, frozenMs] { run(frozenMs); }) {}
  ~LateOwner() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  LateOwner(const LateOwner&) = delete;
  LateOwner& operator=(const LateOwner&) = delete;
  bool announced() const { return announced_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RENDERFORMAT && wParam == CF_UNICODETEXT) {
      const auto* owner = reinterpret_cast<LateOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      PutOnClipboard(CF_UNICODETEXT, owner->text_.c_str(), (owner->text_.size() + 1) * sizeof(wchar_t));
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  void run(int frozenMs) {
    threadId_ = GetCurrentThreadId();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"LateOwner";
    RegisterClassW(&windowClass);
    const HWND window =
        CreateWindowExW(0, L"LateOwner", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (OpenClipboardWith(window)) {
      EmptyClipboard();
      SetClipboardData(CF_UNICODETEXT, nullptr);
      CloseClipboard();
    }
    announced_ = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(frozenMs));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
  }

  std::wstring text_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<bool> announced_{false};
  std::thread thread_;
};

// The title of a message box whose title starts with `start`, or nothing.
std::wstring BoxTitleStarting(const std::wstring& start) {
  for (const std::wstring& title : BoxTitles()) {
    if (title.rfind(start, 0) == 0) return title;
  }
  return {};
}

void SetPlacement(const std::vector<std::pair<const wchar_t*, std::wstring>>& values) {
  RegDeleteTreeW(HKEY_CURRENT_USER, kSection);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kSection, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  for (const auto& [name, value] : values) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

std::wstring StoredPlacement() {
  std::wstring stored;
  for (const wchar_t* name : {L"TOP", L"LEFT", L"WIDTH", L"HEIGHT"}) {
    wchar_t value[64] = L"";
    DWORD size = sizeof(value);
    RegGetValueW(HKEY_CURRENT_USER, kSection, name, RRF_RT_REG_SZ, nullptr, value, &size);
    stored += std::wstring(name) + L"=" + value + L" ";
  }
  return stored;
}

// A prefixed text on the clipboard is converted as the tool starts; the first start's place,
// size and styles.
void CheckFirstStart(Zumaro& zumaro) {
  SetClipboard(L"@]}Élève à Noël");
  Check("the window opens", zumaro.open());
  CheckEqual("a prefixed text is converted at start", L"Eleve a Noel", AwaitClipboard(L"Eleve a Noel", 3000));
  CheckEqual("first start opens at 100, 100 twips, 2500 x 2500 twips", L"7 7 167 167", Describe(Rect(zumaro.window)));
  const LONG_PTR style = GetWindowLongPtrW(zumaro.window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(zumaro.window, GWL_EXSTYLE);
  Check("a sizable tool window, no taskbar button",
        (exStyle & WS_EX_TOOLWINDOW) && (style & WS_THICKFRAME) && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)));
  SetForegroundWindow(zumaro.window);
  Check("above other windows once active",
        WaitFor([&] { return (GetWindowLongPtrW(zumaro.window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }, 3000));
}

// Creates `marker` and keeps Zumaro as it is for three seconds, for a screenshot.
void HoldForScreenshot(const wchar_t* marker) {
  const HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  Pause(3000);
}

// While it runs, a prefixed copy is converted at once.
void CheckPrefixedCopyWhileRunning() {
  const auto copied = std::chrono::steady_clock::now();
  SetClipboard(L"@]}Ça coûte 3 × 4 € — Ελληνικά");
  CheckEqual("a prefixed copy is converted while running", L"Ca coute 3 X 4 € — Ελληνικά",
             AwaitClipboard(L"Ca coute 3 X 4 € — Ελληνικά", 3000));
  std::printf(
      "copy to converted clipboard: %lld ms\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - copied).count()));
}

// Alt+K restores the original, then converts again.
void CheckAltK(Zumaro& zumaro) {
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Alt+K restores", L"Ça coûte 3 × 4 € — Ελληνικά", AwaitClipboard(L"Ça coûte 3 × 4 € — Ελληνικά", 3000));
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Alt+K converts again", L"Ca coute 3 X 4 € — Ελληνικά",
             AwaitClipboard(L"Ca coute 3 X 4 € — Ελληνικά", 3000));
}

// Letters written decomposed, a letter then a combining mark, are converted like the others.
void CheckDecomposedLetters() {
  SetClipboard(L"@]}E\u0301le\u0300ve a\u0300 Noe\u0308l");
  CheckEqual("decomposed letters are converted", L"Eleve a Noel", AwaitClipboard(L"Eleve a Noel", 3000));
}

// Another program copies a text and keeps the clipboard open: the tick waits, and converts
// once it is free. The text is written with the clipboard held, so that no tick can read it
// before it is busy.
void CheckClipboardHeldOpen() {
  if (OpenClipboardWith(self)) {
    WriteText(L"@]}été");
    Pause(2500);
    CloseClipboard();
  }
  CheckEqual("a clipboard held open is converted once free", L"ete", AwaitClipboard(L"ete", 3000));
  Check("no box for a clipboard that was busy", CountBoxes(kCommandFailureTitle) == 0);
}

// An owner that renders its text late keeps Zumaro's reading waiting, not its window; the text
// is converted once rendered.
void CheckOwnerSlowToRender(Zumaro& zumaro) {
  {
    LateOwner late(L"@]}Noël gelé", 3000);
    WaitFor([&] { return late.announced(); }, 2000);
    const auto announced = std::chrono::steady_clock::now();
    Pause(300);
    // A thread stuck waiting on the owner still answers sent messages, not the keyboard.
    zumaro.pressKeys({VK_F1});
    const HWND manual = AwaitBox(kApplicationTitle, 2000);
    const auto waited = std::chrono::steady_clock::now() - announced;
    Check("the window answers the keyboard while an owner is slow to render",
          manual != nullptr && waited < std::chrono::milliseconds(2900),
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) + " ms");
    CloseBox(manual, kApplicationTitle);
    CheckEqual("and the late text is converted once rendered", L"Noel gele", AwaitClipboard(L"Noel gele", 5000));
  }
  Check("with no box", CountBoxes(kCommandFailureTitle) == 0);
}

// The command itself reports a busy clipboard, and loses nothing.
void CheckBusyCommand(Zumaro& zumaro) {
  SetClipboard(L"@]}été");
  AwaitClipboard(L"ete", 3000);
  if (OpenClipboardWith(self)) {
    zumaro.pressKeys({VK_MENU, 'K'});
    const HWND failure = AwaitBox(kCommandFailureTitle, 5000);
    Check("the command reports a busy clipboard in its box", failure != nullptr);
    Pause(1500);
    Check("one box for one command", CountBoxes(kCommandFailureTitle) == 1);
    CloseBox(failure, kCommandFailureTitle);
    CloseClipboard();
  }
  Pause(1500);
  CheckEqual("the busy command lost nothing", L"ete", Clipboard());
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("the next command restores", L"été", AwaitClipboard(L"été", 3000));
}

// Kill while another program holds the clipboard for half a second: it waits, without a box.
void CheckKillDuringShortHold(Zumaro& zumaro) {
  if (OpenClipboardWith(self)) {
    zumaro.pressKeys({VK_MENU, 'K'});
    Pause(500);
    CloseClipboard();
  }
  CheckEqual("Kill during a short hold converts once free", L"ete", AwaitClipboard(L"ete", 3000));
  Check("and shows no box", CountBoxes(kCommandFailureTitle) == 0);
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Unkill then restores", L"été", AwaitClipboard(L"été", 3000));
}

// A copy with HTML, RTF and a picture, as a word processor makes one: Kill leaves the converted
// text alone on the clipboard, and Unkill gives back every format as the program wrote it.
void CheckRichCopy(Zumaro& zumaro) {
  const std::vector<Format> rich = RichFormats(L"Élève à Noël");
  CopyRich(L"Élève à Noël", rich);
  Pause(300);
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Kill of a copy with HTML, RTF and a picture converts its text", L"Eleve a Noel",
             AwaitClipboard(L"Eleve a Noel", 3000));
  CheckEqual("and leaves the converted text alone", L"", Offered(rich));
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Unkill gives its text back", L"Élève à Noël", AwaitClipboard(L"Élève à Noël", 3000));
  CheckEqual("and every other format, byte for byte", L"", NotGivenBack(rich));
}

// Kill and Unkill, twenty times in a row, on a copy with HTML, RTF and a picture, while another
// program keeps opening the clipboard without a window.
void CheckRichCopyTwentyTimes(Zumaro& zumaro) {
  std::optional<WindowlessOpener> opener;
  opener.emplace();
  const std::vector<Format> rich = RichFormats(L"Noël à l'école");
  CopyRich(L"Noël à l'école", rich);
  Pause(300);
  // The step that missed, and the time it missed.
  std::string missed;
  int time = 0;
  while (missed.empty() && ++time <= 20) {
    zumaro.pressKeys({VK_MENU, 'K'});
    if (AwaitClipboard(L"Noel a l'ecole", 3000) != L"Noel a l'ecole") missed = "Kill";
    zumaro.pressKeys({VK_MENU, 'K'});
    if (missed.empty() && AwaitClipboard(L"Noël à l'école", 3000) != L"Noël à l'école") missed = "Unkill";
    if (missed.empty() && !NotGivenBack(rich).empty()) missed = "Unkill of " + Utf8(NotGivenBack(rich));
  }
  opener.reset();
  const HWND failure = ShownBox(kCommandFailureTitle);
  std::string detail;
  if (!missed.empty()) detail.append(missed).append(" missed at time ").append(std::to_string(time)).append("; ");
  if (failure != nullptr) detail.append("box: ").append(Utf8(BoxPrompt(failure)));
  const std::string name =
      "Kill then Unkill twenty times gives the copy back each time, and never a " + Utf8(kCommandFailureTitle) + " box";
  Check(name.c_str(), missed.empty() && failure == nullptr, detail);
  if (failure != nullptr) CloseBox(failure, kCommandFailureTitle);
}

// Formatting larger than Zumaro keeps (64 MiB): Unkill gives the text back, and says once that
// the formatting could not be kept.
void CheckFormattingTooLarge(Zumaro& zumaro) {
  const std::vector<Format> huge = {
      {L"HTML Format", RegisterClipboardFormatW(L"HTML Format"), std::string((std::size_t{64} << 20) + 1, 'x')}};
  CopyRich(L"Élève géant", huge);
  Pause(300);
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Kill of a copy with more than 64 MiB of HTML converts its text", L"Eleve geant",
             AwaitClipboard(L"Eleve geant", 10000));
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Unkill gives its text back", L"Élève géant", AwaitClipboard(L"Élève géant", 10000));
  const HWND lost = AwaitBox(kApplicationTitle, 3000);
  CheckEqual("and says the formatting could not be kept", Wide(texts::kFormattingLost),
             lost != nullptr ? BoxPrompt(lost) : L"<no box>");
  Pause(1500);
  Check("once", CountBoxes(kApplicationTitle) == 1);
  CloseBox(lost, kApplicationTitle);
  CheckEqual("and gives no HTML back", L"", Offered(huge));
}

// Kill of a copy with `mebi` MiB of HTML, then Unkill: prints the memory Zumaro holds after Kill,
// and how long Unkill takes to put the copy back; checks only that it does.
void MeasureRichUnkill(Zumaro& zumaro, int mebi) {
  std::string html = "Version:0.9\r\nStartHTML:0\r\n<html><body>";
  while (html.size() < (static_cast<std::size_t>(mebi) << 20)) {
    html += "<p><b>\xC3\x89l\xC3\xA8ve</b> \xC3\xA0 No\xC3\xABl</p>";
  }
  const std::vector<Format> rich = {
      {L"HTML Format", RegisterClipboardFormatW(L"HTML Format"), html + "</body></html>"}};
  const double before = PrivateMiB(zumaro);
  CopyRich(L"Élève mesuré", rich);
  Pause(300);
  zumaro.pressKeys({VK_MENU, 'K'});
  AwaitClipboard(L"Eleve mesure", 10000);
  Pause(500);
  const double afterKill = PrivateMiB(zumaro);
  zumaro.pressKeys({VK_MENU, 'K'});
  const auto asked = std::chrono::steady_clock::now();
  // The text and its formats are written under one opening of the clipboard: once the text is
  // there, so is the rest.
  const bool text = WaitFor([&] { return Clipboard() == L"Élève mesuré"; }, 10000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  const bool restored = text && NotGivenBack(rich).empty();
  std::printf("%d MiB of HTML: Zumaro's private memory %.1f MiB before the copy, %.1f MiB after Kill\n", mebi, before,
              afterKill);
  std::printf("%d MiB of HTML: Unkill to the restored clipboard: %lld ms\n", mebi,
              static_cast<long long>(took.count()));
  Check("a copy with some MiB of HTML is given back by Unkill", restored);
}

// A copy that a password manager marks is not converted, and Kill leaves it alone; a history
// mark that allows the copy leaves it an ordinary one.
void CheckPasswordManagerCopies(Zumaro& zumaro) {
  for (const auto& [mark, value] :
       {std::pair{L"ExcludeClipboardContentFromMonitorProcessing", DWORD{1}},
        std::pair{L"CanIncludeInClipboardHistory", DWORD{0}}, std::pair{L"Clipboard Viewer Ignore", DWORD{1}}}) {
    const std::string name = Utf8(mark);
    CopyMarked(L"@]}motdepassé", mark, value);
    Pause(1500);
    CheckEqual(("a copy marked " + name + " is not converted").c_str(), L"@]}motdepassé", Clipboard());
    zumaro.pressKeys({VK_MENU, 'K'});
    const HWND refused = AwaitBox(kNothingToConvertTitle, 3000);
    Check(("Kill refuses a copy marked " + name).c_str(), refused != nullptr);
    CloseBox(refused, kNothingToConvertTitle);
    CheckEqual(("and leaves it on the clipboard (" + name + ")").c_str(), L"@]}motdepassé", Clipboard());
  }
  CopyMarked(L"@]}permisé", L"CanIncludeInClipboardHistory", 1);
  CheckEqual("a copy the history may keep is converted", L"permise", AwaitClipboard(L"permise", 3000));
  zumaro.pressKeys({VK_MENU, 'K'});
  AwaitClipboard(L"permisé", 3000);
}

// A picture and Kill: refused, and the picture stays.
void CheckPicture(Zumaro& zumaro) {
  CopyPicture();
  Pause(1200);
  zumaro.pressKeys({VK_MENU, 'K'});
  const HWND noText = AwaitBox(kNothingToConvertTitle, 3000);
  Check("Kill with a picture on the clipboard refuses", noText != nullptr);
  CloseBox(noText, kNothingToConvertTitle);
  Check("and the picture stays", IsClipboardFormatAvailable(CF_DIB) != FALSE);
}

// Nothing after the prefix: one refusal box, never stacked, never shown again for that text.
void CheckPrefixAlone() {
  SetClipboard(L"@]}");
  const HWND refusal = AwaitBox(kNothingToConvertTitle, 3000);
  Check("the refusal box shows", refusal != nullptr);
  Pause(2500);
  Check("boxes never stack", CountBoxes(kNothingToConvertTitle) == 1);
  PostMessageW(refusal, WM_CLOSE, 0, 0);
  Pause(2500);
  Check("the refusal is not shown again for the same text", CountBoxes(kNothingToConvertTitle) == 0);
  CheckEqual("the clipboard keeps its text", L"@]}", Clipboard());
}

// F1 shows the manual under the application's name.
void CheckManual(Zumaro& zumaro) {
  zumaro.pressKeys({VK_F1});
  const HWND manual = AwaitBox(kApplicationTitle, 3000);
  Check("F1 shows the manual", manual != nullptr);
  PostMessageW(manual, WM_CLOSE, 0, 0);
  Pause(300);
}

// The placement is written on close and restored at the next start.
void CheckPlacement(Zumaro& zumaro) {
  SetWindowPos(zumaro.window, nullptr, 200, 150, 300, 250, SWP_NOZORDER | SWP_NOACTIVATE);
  Pause(300);
  Check("closing ends the program", zumaro.close());
  CheckEqual("placement saved in twips", L"TOP=2250 LEFT=3000 WIDTH=4500 HEIGHT=3750 ", StoredPlacement());
  SetClipboard(L"texte ordinaire");
  zumaro.open();
  CheckEqual("placement restored", L"200 150 300 250", Describe(Rect(zumaro.window)));
  zumaro.close();
}

// Values that are not numbers fall back to their defaults; a decimal comma is read.
void CheckBadRegistryValues(Zumaro& zumaro) {
  SetPlacement({{L"TOP", L"haut"}, {L"LEFT", L"1545,5"}, {L"WIDTH", L"0"}, {L"HEIGHT", L"-3"}});
  zumaro.open();
  CheckEqual("bad registry values fall back", L"103 7 167 167", Describe(Rect(zumaro.window)));
  zumaro.close();
}

// A placement on a monitor that is gone comes back onto the screen.
void CheckPlacementOffScreen(Zumaro& zumaro) {
  SetPlacement({{L"TOP", L"1500"}, {L"LEFT", L"600000"}});
  zumaro.open();
  const RECT back = Rect(zumaro.window);
  Check("a window off the screen comes back", back.left >= 0 && back.right <= GetSystemMetrics(SM_CXVIRTUALSCREEN),
        Utf8(Describe(back)));
  zumaro.close();
}

// About names the version and the date of the running executable, even renamed and touched.
void CheckAbout(const std::wstring& exe) {
  const std::wstring renamed = L"Zumaro-renomme.exe";
  CopyFileW(exe.c_str(), renamed.c_str(), FALSE);
  const HANDLE file = CreateFileW(renamed.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SYSTEMTIME local{2002, 5, 0, 19, 15, 54, 19, 0};
  SYSTEMTIME universal{};
  FILETIME written{};
  TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal);
  SystemTimeToFileTime(&universal, &written);
  SetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  Zumaro touched(renamed);
  touched.open();
  PostMessageW(touched.window, WM_COMMAND, kMnuABOUT, 0);
  const std::string version = zumaro::version::kText;
  const std::wstring start =
      Wide(texts::kAboutTitleStart) + std::wstring(version.begin(), version.end()) + Wide(texts::kAboutTitleDate);
  std::wstring about;
  WaitFor([&] { return !(about = BoxTitleStarting(start)).empty(); }, 3000);
  Check("About shows the version and the executable's date",
        about.find(L"2002") != std::wstring::npos && about.find(L":54:19") != std::wstring::npos, Utf8(about));
  PostMessageW(ShownBox(about), WM_CLOSE, 0, 0);
  Pause(300);
  touched.close();
  DeleteFileW(renamed.c_str());
}

// Zumaro's start made to fail once its window is made (zumaro_start_failure.exe): the box that
// tells why stays until the user dismisses it, and the program then ends with status 1.
void CheckFailedStart() {
  Zumaro failing(Beside(L"zumaro_start_failure.exe"));
  if (!failing.start()) {
    Check("the failing start runs", false, Utf8(failing.exe()));
    return;
  }
  const HWND box = AwaitBox(kApplicationTitle, 5000);
  CheckEqual("a start that fails says why", Wide(texts::kCannotStart) + L"réglages illisibles",
             box != nullptr ? BoxPrompt(box) : L"<no box>");
  Pause(2000);
  Check("and its box stays until dismissed",
        box != nullptr && IsWindowVisible(box) && WaitForSingleObject(failing.process().hProcess, 0) == WAIT_TIMEOUT);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  const int status = failing.wait(5000);
  failing.end();
  Check("then the program ends, with status 1", status == 1, std::to_string(status));
}

// Copies a prefixed text of `mebi` Mi characters and prints how long the converted text takes
// to land, how long the window took at worst to answer meanwhile, and the peak memory.
int MeasureLargeCopy(Zumaro& zumaro, int mebi) {
  const std::wstring sentence = L"Élève à Noël, ça coûte 3 × 4 € ";
  const std::wstring folded = L"Eleve a Noel, ca coute 3 X 4 € ";
  std::wstring text = L"@]}";
  std::wstring expected;
  const std::size_t length = static_cast<std::size_t>(mebi) << 20;
  while (expected.size() + sentence.size() <= length) {
    text += sentence;
    expected += folded;
  }
  SetClipboard(L"texte");
  if (!zumaro.open()) return 1;
  Pause(1000);
  const auto copied = std::chrono::steady_clock::now();
  SetClipboard(text);
  long long longestWaitMs = 0;
  bool converted = false;
  while (std::chrono::steady_clock::now() - copied < std::chrono::seconds(120)) {
    const auto asked = std::chrono::steady_clock::now();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(zumaro.window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    longestWaitMs = std::max<long long>(
        longestWaitMs,
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
    // Zumaro owns the clipboard from the moment it empties it: its text is there once closed.
    if (OwnsClipboard(zumaro) && GetOpenClipboardWindow() == nullptr) {
      converted = Clipboard() == expected;
      break;
    }
    Pause(100);
  }
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - copied).count();
  std::printf("%d Mi characters (%zu bytes of UTF-16) prefixed: converted exactly: %s, after %lld ms\n", mebi,
              text.size() * sizeof(wchar_t), converted ? "yes" : "no", static_cast<long long>(took));
  std::printf("longest wait for the window's answer meanwhile: %lld ms\n", longestWaitMs);
  std::printf("peak memory of Zumaro.exe: %.0f MiB\n", PeakMemoryMiB(zumaro));
  return 0;
}

// Opens the clipboard, waiting up to `ms` for another program to close it; empty once open, else
// the program that held it throughout.
std::string OpenHeld(int ms) {
  if (WaitFor([&] { return OpenClipboard(self) != FALSE; }, ms)) return {};
  return ClipboardHolder();
}

// Prefixed copies in a row, as a user answering messages makes them, after Kill and Unkill:
// each one must be converted, and so must a copy made while another program holds the
// clipboard, and the prefix alone must bring the refusal box. Prints the time each copy took,
// and the clipboard's sequence number as this program saw it at each step. Returns the number
// of steps missed.
int CopiesInARow(Zumaro& zumaro, int copies) {
  int missed = 0;
  const auto step = [&](const char* what, bool ok) {
    std::printf("%s: %s (sequence %lu)\n", ok ? "ok" : "MISSED", what, GetClipboardSequenceNumber());
    if (!ok) {
      ++missed;
      // A box Zumaro shows meanwhile tells why, and keeps any other from showing.
      for (const std::wstring& title : BoxTitles()) {
        std::printf("  box: %s: %s\n", Utf8(title).c_str(), Utf8(BoxPrompt(ShownBox(title))).c_str());
      }
      std::printf("  the clipboard holds: %s\n", Utf8(Clipboard()).c_str());
    }
    std::fflush(stdout);
  };
  SetClipboard(L"@]}Élève à Noël");
  step("the window opens", zumaro.open());
  step("the prefixed text at start is converted", AwaitClipboard(L"Eleve a Noel", 3000) == L"Eleve a Noel");
  for (const wchar_t* expected : {L"Élève à Noël", L"Eleve a Noel"}) {
    zumaro.pressKeys({VK_MENU, 'K'});
    Pause(100);
    zumaro.pressKeys({VK_ESCAPE});
    step(Utf8(std::wstring(L"Alt+K gives ") + expected).c_str(), AwaitClipboard(expected, 3000) == expected);
  }
  std::string latencies;
  for (int copy = 1; copy <= copies; ++copy) {
    Pause(300);
    const std::wstring text = L"@]}Copie " + std::to_wstring(copy) + L" : élève à Noël";
    const std::wstring expected = L"Copie " + std::to_wstring(copy) + L" : eleve a Noel";
    const auto copied = std::chrono::steady_clock::now();
    const std::string holder = OpenHeld(5000);
    if (!holder.empty()) {
      step(("copy " + std::to_string(copy) + " could not be made: the clipboard is held by " + holder).c_str(), false);
      continue;
    }
    WriteText(text);
    CloseClipboard();
    const DWORD sequence = GetClipboardSequenceNumber();
    const bool converted = AwaitClipboard(expected, 3000) == expected;
    const auto took = std::chrono::steady_clock::now() - copied;
    latencies += converted ? std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " "
                           : std::string("never ");
    step(("copy " + std::to_string(copy) + " (made at sequence " + std::to_string(sequence) + ") is converted").c_str(),
         converted);
  }
  std::printf("copy to converted clipboard, ms: %s\n", latencies.c_str());
  std::string holder = OpenHeld(5000);
  if (holder.empty()) {
    WriteText(L"@]}tenu à l'écart");
    Pause(2500);
    CloseClipboard();
  } else {
    step(("the clipboard could not be held: it is held by " + holder).c_str(), false);
  }
  step("a copy made while holding the clipboard is converted once free",
       AwaitClipboard(L"tenu a l'ecart", 3000) == L"tenu a l'ecart");
  holder = OpenHeld(5000);
  if (holder.empty()) {
    WriteText(L"@]}");
    CloseClipboard();
  } else {
    step(("the prefix alone could not be copied: the clipboard is held by " + holder).c_str(), false);
  }
  const HWND refusal = AwaitBox(kNothingToConvertTitle, 3000);
  step("the prefix alone brings the refusal box", refusal != nullptr);
  if (refusal != nullptr) CloseBox(refusal, kNothingToConvertTitle);
  zumaro.close();
  std::printf("%d missed\n", missed);
  return missed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: drive_zumaro PATH_TO_ZUMARO_EXE [MARKER_FILE]\n");
    return 2;
  }
  self = CreateWindowExW(0, L"STATIC", L"driver", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  Zumaro zumaro(argv[1]);
  SetPlacement({});
  if (argc > 3 && std::wstring(argv[2]) == L"--large") return MeasureLargeCopy(zumaro, _wtoi(argv[3]));
  if (argc > 3 && std::wstring(argv[2]) == L"--copies") return CopiesInARow(zumaro, _wtoi(argv[3])) == 0 ? 0 : 1;

  CheckFirstStart(zumaro);
  if (argc > 2) HoldForScreenshot(argv[2]);
  CheckPrefixedCopyWhileRunning();
  CheckAltK(zumaro);
  CheckDecomposedLetters();
  CheckClipboardHeldOpen();
  CheckOwnerSlowToRender(zumaro);
  CheckBusyCommand(zumaro);
  CheckKillDuringShortHold(zumaro);
  CheckRichCopy(zumaro);
  CheckRichCopyTwentyTimes(zumaro);
  CheckFormattingTooLarge(zumaro);
  MeasureRichUnkill(zumaro, 4);
  CheckPasswordManagerCopies(zumaro);
  CheckPicture(zumaro);
  CheckPrefixAlone();
  CheckManual(zumaro);
  CheckPlacement(zumaro);
  CheckBadRegistryValues(zumaro);
  CheckPlacementOffScreen(zumaro);
  CheckAbout(argv[1]);
  CheckFailedStart();
  return Summary();
}
