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
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win32/probe_checks.h"
#include "win32/windowless_opener.h"

namespace {

using zumaro::probe::Check;
using zumaro::probe::CheckEqual;
using zumaro::probe::Summary;
using zumaro::probe::Utf8;
using zumaro::win32::testing::WindowlessOpener;

const wchar_t kCaption[] = L"Zumaro 100 Pelmira 2002";
const wchar_t kRefusalTitle[] = L"DESOLE JE N'AI RIEN A TRAITER, CHER MAITRE ADORE";
const wchar_t kFailureTitle[] = L"BOUTON CMD1";
const wchar_t kBoxClass[] = L"#32770";
const wchar_t kSection[] = L"Software\\PELMIRA\\ZUMARO";
const wchar_t kFormattingLost[] =
    L"Le texte d'origine est remis, mais sans sa mise en forme (gras, liens, images) : elle n'a pas pu être gardée.";

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

// Waits `ms`, answering the messages other programs send this thread's windows meanwhile, as
// any program that owns the clipboard does: the system asks an owner's window about it.
void Pause(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_SENDMESSAGE);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Polls until `done` holds or `ms` have passed; returns whether it held.
bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited <= ms; waited += 20) {
    if (done()) return true;
    Pause(20);
  }
  return false;
}

// A format another program copies, with its bytes.
struct Format {
  const char* name;
  UINT id;
  std::string bytes;
};

// What a word processor copies beside `text`: HTML, RTF and a picture of `width` x 16 pixels.
std::vector<Format> RichFormats(const std::wstring& text, int width = 64) {
  const std::string html = "Version:0.9\r\nStartHTML:0\r\n<html><body><b>" + Utf8(text) + "</b></body></html>";
  const std::string rtf = "{\\rtf1 \\b " + Utf8(text) + "}";
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = 16;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  std::string picture(sizeof(header) + std::size_t(width) * 16 * 4, '\0');
  std::memcpy(picture.data(), &header, sizeof(header));
  for (std::size_t i = sizeof(header); i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
  return {{"HTML Format", RegisterClipboardFormatW(L"HTML Format"), html + '\0'},
          {"Rich Text Format", RegisterClipboardFormatW(L"Rich Text Format"), rtf + '\0'},
          {"CF_DIB", CF_DIB, picture}};
}

class Clipboard {
 public:
  static bool Open(HWND owner) {
    return WaitFor([&] { return OpenClipboard(owner) != FALSE; }, 2000);
  }

  static void Set(HWND owner, const std::wstring& text) {
    if (!Open(owner)) return;
    Write(text);
    CloseClipboard();
  }

  // Puts `text` on a clipboard this program has open.
  static void Write(const std::wstring& text) {
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::wcscpy(static_cast<wchar_t*>(GlobalLock(memory)), text.c_str());
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }

  // Puts `text` on the clipboard with a mark a password manager adds, as its format `mark`
  // holding the DWORD `value`.
  static void SetMarked(HWND owner, const std::wstring& text, const wchar_t* mark, DWORD value) {
    if (!Open(owner)) return;
    Write(text);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    *static_cast<DWORD*>(GlobalLock(memory)) = value;
    GlobalUnlock(memory);
    if (SetClipboardData(RegisterClipboardFormatW(mark), memory) == nullptr) GlobalFree(memory);
    CloseClipboard();
  }

  // Puts a picture (a 1 x 1 device-independent bitmap), and nothing else, on the clipboard.
  static void SetPicture(HWND owner) {
    if (!Open(owner)) return;
    EmptyClipboard();
    WritePicture();
    CloseClipboard();
  }

  // Puts `text` on the clipboard with `beside`, each format with its bytes, as a word processor
  // copies.
  static void SetRich(HWND owner, const std::wstring& text, const std::vector<Format>& beside) {
    if (!Open(owner)) return;
    Write(text);
    for (const Format& format : beside) WriteBytes(format.id, format.bytes.data(), format.bytes.size());
    CloseClipboard();
  }

  // The bytes of `format` on the clipboard, as far as `length` goes (Windows may round a block's
  // size up); nothing when it is not there.
  static std::optional<std::string> Bytes(HWND owner, UINT format, std::size_t length) {
    if (!Open(owner)) return std::nullopt;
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

  // Adds a format with `bytes` to a clipboard this program has open.
  static void WriteBytes(UINT format, const void* bytes, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    if (SetClipboardData(format, memory) == nullptr) GlobalFree(memory);
  }

  // Adds a 1 x 1 device-independent bitmap to a clipboard this program has open.
  static void WritePicture() {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 1;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    unsigned char bytes[sizeof(header) + 4]{};
    std::memcpy(bytes, &header, sizeof(header));
    WriteBytes(CF_DIB, bytes, sizeof(bytes));
  }

  static std::wstring Get(HWND owner) { return zumaro::probe::ClipboardText(owner); }

  // Waits up to `ms` for the clipboard to hold `expected`; returns what it holds then.
  static std::wstring Await(HWND owner, const std::wstring& expected, int ms) {
    std::wstring now;
    WaitFor([&] { return (now = Get(owner)) == expected; }, ms);
    return now;
  }
};

class Zumaro {
 public:
  explicit Zumaro(std::wstring exe) : exe_(std::move(exe)) {}
  ~Zumaro() { close(); }

  bool start() {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring command = L"\"" + exe_ + L"\"";
    if (!CreateProcessW(exe_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_)) {
      return false;
    }
    CloseHandle(process_.hThread);
    return WaitFor([&] { return (window = FindWindowW(nullptr, kCaption)) != nullptr && IsWindowVisible(window); },
                   30000);
  }

  // Closes the window as a user would; true when the program then ended by itself.
  bool close() {
    if (process_.hProcess == nullptr) return true;
    PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hProcess);
    process_ = {};
    window = nullptr;
    return ended;
  }

  // Whether a window of the program owns the clipboard.
  bool ownsClipboard() const {
    DWORD owner = 0;
    const HWND window = GetClipboardOwner();
    return window != nullptr && GetWindowThreadProcessId(window, &owner) != 0 && owner == process_.dwProcessId;
  }

  // The memory the program holds now, of its own, in MiB.
  double privateMiB() const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process_.hProcess, &counters, sizeof(counters))) return 0;
    return static_cast<double>(counters.PagefileUsage) / (1 << 20);
  }

  // The most memory the program has held, in MiB.
  double peakMemoryMiB() const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process_.hProcess, &counters, sizeof(counters))) return 0;
    return static_cast<double>(std::max(counters.PeakWorkingSetSize, counters.PeakPagefileUsage)) / (1 << 20);
  }

  void pressKeys(std::vector<WORD> keys) {
    SetForegroundWindow(window);
    Pause(100);
    std::vector<INPUT> inputs;
    for (WORD key : keys) inputs.push_back(KeyInput(key, 0));
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) inputs.push_back(KeyInput(*key, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  RECT rect() const {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  }

  HWND window = nullptr;

 private:
  static INPUT KeyInput(WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    return input;
  }

  std::wstring exe_;
  PROCESS_INFORMATION process_{};
};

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
      const auto* self = reinterpret_cast<LateOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (self->text_.size() + 1) * sizeof(wchar_t));
      std::wcscpy(static_cast<wchar_t*>(GlobalLock(memory)), self->text_.c_str());
      GlobalUnlock(memory);
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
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
    if (WaitFor([&] { return OpenClipboard(window) != FALSE; }, 2000)) {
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

std::wstring Describe(const RECT& rect) {
  return std::to_wstring(rect.left) + L" " + std::to_wstring(rect.top) + L" " +
         std::to_wstring(rect.right - rect.left) + L" " + std::to_wstring(rect.bottom - rect.top);
}

BOOL CALLBACK AddBoxTitle(HWND window, LPARAM titles) {
  wchar_t title[256];
  wchar_t className[64];
  GetClassNameW(window, className, 64);
  if (IsWindowVisible(window) && std::wcscmp(className, kBoxClass) == 0 && GetWindowTextW(window, title, 256) > 0) {
    reinterpret_cast<std::vector<std::wstring>*>(titles)->push_back(title);
  }
  return TRUE;
}

// The titles of the message boxes on the screen.
std::vector<std::wstring> BoxTitles() {
  std::vector<std::wstring> titles;
  EnumWindows(AddBoxTitle, reinterpret_cast<LPARAM>(&titles));
  return titles;
}

// The text a message box shows.
std::wstring BoxPrompt(HWND box) {
  wchar_t prompt[512] = L"";
  GetDlgItemTextW(box, 0xFFFF, prompt, 512);
  return prompt;
}

int CountBoxes(const wchar_t* title) {
  const std::vector<std::wstring> titles = BoxTitles();
  return static_cast<int>(std::count(titles.begin(), titles.end(), title));
}

// The title of a message box whose title starts with `start`, or nothing.
std::wstring BoxTitleStarting(const std::wstring& start) {
  for (const std::wstring& title : BoxTitles()) {
    if (title.rfind(start, 0) == 0) return title;
  }
  return {};
}

// A message box on the screen with that title: a closed one may linger hidden for a moment.
HWND ShownBox(const wchar_t* title) {
  for (HWND box = FindWindowExW(nullptr, nullptr, kBoxClass, title); box != nullptr;
       box = FindWindowExW(nullptr, box, kBoxClass, title)) {
    if (IsWindowVisible(box)) return box;
  }
  return nullptr;
}

HWND AwaitBox(const wchar_t* title, int ms) {
  HWND box = nullptr;
  WaitFor([&] { return (box = ShownBox(title)) != nullptr; }, ms);
  return box;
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

// A program built beside this one.
std::wstring Beside(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// Zumaro's start made to fail once its window is made (zumaro_start_failure.exe): the box that
// tells why stays until the user dismisses it, and the program then ends with status 1.
void CheckFailedStart() {
  const std::wstring exe = Beside(L"zumaro_start_failure.exe");
  std::wstring command = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION failing{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &failing)) {
    Check("the failing start runs", false, Utf8(exe));
    return;
  }
  CloseHandle(failing.hThread);
  const HWND box = AwaitBox(L"Zumaro", 5000);
  CheckEqual("a start that fails says why", L"Zumaro ne peut pas démarrer : réglages illisibles",
             box != nullptr ? BoxPrompt(box) : L"<no box>");
  Pause(2000);
  Check("and its box stays until dismissed",
        box != nullptr && IsWindowVisible(box) && WaitForSingleObject(failing.hProcess, 0) == WAIT_TIMEOUT);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  DWORD status = 0;
  const bool ended = WaitForSingleObject(failing.hProcess, 5000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(failing.hProcess, 2);
  Check("then the program ends, with status 1", ended && GetExitCodeProcess(failing.hProcess, &status) && status == 1,
        std::to_string(status));
  CloseHandle(failing.hProcess);
}

}  // namespace

// The names of `formats` the clipboard offers, one after another.
std::wstring Offered(const std::vector<Format>& formats) {
  std::wstring offered;
  for (const Format& format : formats) {
    if (IsClipboardFormatAvailable(format.id)) offered += (offered.empty() ? L"" : L" ") + Wide(format.name);
  }
  return offered;
}

// The names of `formats` the clipboard does not give back as they were written.
std::wstring NotGivenBack(HWND self, const std::vector<Format>& formats) {
  std::wstring missing;
  for (const Format& format : formats) {
    if (Clipboard::Bytes(self, format.id, format.bytes.size()) != format.bytes) {
      missing += (missing.empty() ? L"" : L" ") + Wide(format.name);
    }
  }
  return missing;
}

// Kill of a copy with `mebi` MiB of HTML, then Unkill: prints the memory Zumaro holds after Kill,
// and how long Unkill takes to put the copy back; checks only that it does.
void MeasureRichUnkill(HWND self, Zumaro& zumaro, int mebi) {
  std::string html = "Version:0.9\r\nStartHTML:0\r\n<html><body>";
  while (html.size() < (static_cast<std::size_t>(mebi) << 20)) {
    html += "<p><b>\xC3\x89l\xC3\xA8ve</b> \xC3\xA0 No\xC3\xABl</p>";
  }
  const std::vector<Format> rich = {{"HTML Format", RegisterClipboardFormatW(L"HTML Format"), html + "</body></html>"}};
  const double before = zumaro.privateMiB();
  Clipboard::SetRich(self, L"Élève mesuré", rich);
  Pause(300);
  zumaro.pressKeys({VK_MENU, 'K'});
  Clipboard::Await(self, L"Eleve mesure", 10000);
  Pause(500);
  const double afterKill = zumaro.privateMiB();
  zumaro.pressKeys({VK_MENU, 'K'});
  const auto asked = std::chrono::steady_clock::now();
  // The text and its formats are written under one opening of the clipboard: once the text is
  // there, so is the rest.
  const bool text = WaitFor([&] { return Clipboard::Get(self) == L"Élève mesuré"; }, 10000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  const bool restored = text && NotGivenBack(self, rich).empty();
  std::printf("%d MiB of HTML: Zumaro's private memory %.1f MiB before the copy, %.1f MiB after Kill\n", mebi, before,
              afterKill);
  std::printf("%d MiB of HTML: Unkill to the restored clipboard: %lld ms\n", mebi,
              static_cast<long long>(took.count()));
  Check("a copy with some MiB of HTML is given back by Unkill", restored);
}

// Copies a prefixed text of `mebi` Mi characters and prints how long the converted text takes
// to land, how long the window took at worst to answer meanwhile, and the peak memory.
int MeasureLargeCopy(HWND self, Zumaro& zumaro, int mebi) {
  const std::wstring sentence = L"Élève à Noël, ça coûte 3 × 4 € ";
  const std::wstring folded = L"Eleve a Noel, ca coute 3 X 4 € ";
  std::wstring text = L"@]}";
  std::wstring expected;
  const std::size_t length = static_cast<std::size_t>(mebi) << 20;
  while (expected.size() + sentence.size() <= length) {
    text += sentence;
    expected += folded;
  }
  Clipboard::Set(self, L"texte");
  if (!zumaro.start()) return 1;
  Pause(1000);
  const auto copied = std::chrono::steady_clock::now();
  Clipboard::Set(self, text);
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
    if (zumaro.ownsClipboard() && GetOpenClipboardWindow() == nullptr) {
      converted = Clipboard::Get(self) == expected;
      break;
    }
    Pause(100);
  }
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - copied).count();
  std::printf("%d Mi characters (%zu bytes of UTF-16) prefixed: converted exactly: %s, after %lld ms\n", mebi,
              text.size() * sizeof(wchar_t), converted ? "yes" : "no", static_cast<long long>(took));
  std::printf("longest wait for the window's answer meanwhile: %lld ms\n", longestWaitMs);
  std::printf("peak memory of Zumaro.exe: %.0f MiB\n", zumaro.peakMemoryMiB());
  return 0;
}

// The name of a program's executable, without its folder.
std::string ProgramName(DWORD process) {
  std::string name = "process " + std::to_string(process);
  if (const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process)) {
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(handle, 0, path, &size)) {
      const std::wstring full(path, size);
      name += " (" + Utf8(full.substr(full.find_last_of(L"\\/") + 1)) + ")";
    }
    CloseHandle(handle);
  }
  return name;
}

// Opens the clipboard, waiting up to `ms` for another program to close it; empty once open, else
// the program that held it throughout.
std::string OpenHeld(HWND self, int ms) {
  if (WaitFor([&] { return OpenClipboard(self) != FALSE; }, ms)) return {};
  DWORD process = 0;
  const HWND holder = GetOpenClipboardWindow();
  if (holder == nullptr || GetWindowThreadProcessId(holder, &process) == 0) return "a program without a window";
  return ProgramName(process);
}

// Prefixed copies in a row, as a user answering messages makes them, after Kill and Unkill:
// each one must be converted, and so must a copy made while another program holds the
// clipboard, and the prefix alone must bring the refusal box. Prints the time each copy took,
// and the clipboard's sequence number as this program saw it at each step. Returns the number
// of steps missed.
int CopiesInARow(HWND self, Zumaro& zumaro, int copies) {
  int missed = 0;
  const auto step = [&](const char* what, bool ok) {
    std::printf("%s: %s (sequence %lu)\n", ok ? "ok" : "MISSED", what, GetClipboardSequenceNumber());
    if (!ok) {
      ++missed;
      // A box Zumaro shows meanwhile tells why, and keeps any other from showing.
      for (const std::wstring& title : BoxTitles()) {
        std::printf("  box: %s: %s\n", Utf8(title).c_str(), Utf8(BoxPrompt(ShownBox(title.c_str()))).c_str());
      }
      std::printf("  the clipboard holds: %s\n", Utf8(Clipboard::Get(self)).c_str());
    }
    std::fflush(stdout);
  };
  Clipboard::Set(self, L"@]}Élève à Noël");
  step("the window opens", zumaro.start());
  step("the prefixed text at start is converted", Clipboard::Await(self, L"Eleve a Noel", 3000) == L"Eleve a Noel");
  for (const wchar_t* expected : {L"Élève à Noël", L"Eleve a Noel"}) {
    zumaro.pressKeys({VK_MENU, 'K'});
    Pause(100);
    zumaro.pressKeys({VK_ESCAPE});
    step(Utf8(std::wstring(L"Alt+K gives ") + expected).c_str(), Clipboard::Await(self, expected, 3000) == expected);
  }
  std::string latencies;
  for (int copy = 1; copy <= copies; ++copy) {
    Pause(300);
    const std::wstring text = L"@]}Copie " + std::to_wstring(copy) + L" : élève à Noël";
    const std::wstring expected = L"Copie " + std::to_wstring(copy) + L" : eleve a Noel";
    const auto copied = std::chrono::steady_clock::now();
    const std::string holder = OpenHeld(self, 5000);
    if (!holder.empty()) {
      step(("copy " + std::to_string(copy) + " could not be made: the clipboard is held by " + holder).c_str(), false);
      continue;
    }
    Clipboard::Write(text);
    CloseClipboard();
    const DWORD sequence = GetClipboardSequenceNumber();
    const bool converted = Clipboard::Await(self, expected, 3000) == expected;
    const auto took = std::chrono::steady_clock::now() - copied;
    latencies += converted ? std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " "
                           : std::string("never ");
    step(("copy " + std::to_string(copy) + " (made at sequence " + std::to_string(sequence) + ") is converted").c_str(),
         converted);
  }
  std::printf("copy to converted clipboard, ms: %s\n", latencies.c_str());
  std::string holder = OpenHeld(self, 5000);
  if (holder.empty()) {
    Clipboard::Write(L"@]}tenu à l'écart");
    Pause(2500);
    CloseClipboard();
  } else {
    step(("the clipboard could not be held: it is held by " + holder).c_str(), false);
  }
  step("a copy made while holding the clipboard is converted once free",
       Clipboard::Await(self, L"tenu a l'ecart", 3000) == L"tenu a l'ecart");
  holder = OpenHeld(self, 5000);
  if (holder.empty()) {
    Clipboard::Write(L"@]}");
    CloseClipboard();
  } else {
    step(("the prefix alone could not be copied: the clipboard is held by " + holder).c_str(), false);
  }
  const HWND refusal = AwaitBox(kRefusalTitle, 3000);
  step("the prefix alone brings the refusal box", refusal != nullptr);
  if (refusal != nullptr) PostMessageW(refusal, WM_CLOSE, 0, 0);
  WaitFor([] { return CountBoxes(kRefusalTitle) == 0; }, 3000);
  zumaro.close();
  std::printf("%d missed\n", missed);
  return missed;
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: drive_zumaro PATH_TO_ZUMARO_EXE [MARKER_FILE]\n");
    return 2;
  }
  const HWND self = CreateWindowExW(0, L"STATIC", L"driver", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  Zumaro zumaro(argv[1]);
  SetPlacement({});
  if (argc > 3 && std::wstring(argv[2]) == L"--large") return MeasureLargeCopy(self, zumaro, _wtoi(argv[3]));
  if (argc > 3 && std::wstring(argv[2]) == L"--copies") return CopiesInARow(self, zumaro, _wtoi(argv[3])) == 0 ? 0 : 1;

  // A prefixed text on the clipboard is converted as the tool starts.
  Clipboard::Set(self, L"@]}Élève à Noël");
  Check("the window opens", zumaro.start());
  CheckEqual("a prefixed text is converted at start", L"Eleve a Noel", Clipboard::Await(self, L"Eleve a Noel", 3000));
  CheckEqual("first start opens at 100, 100 twips, 2500 x 2500 twips", L"7 7 167 167", Describe(zumaro.rect()));
  const LONG_PTR style = GetWindowLongPtrW(zumaro.window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(zumaro.window, GWL_EXSTYLE);
  Check("a sizable tool window, no taskbar button",
        (exStyle & WS_EX_TOOLWINDOW) && (style & WS_THICKFRAME) && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)));
  SetForegroundWindow(zumaro.window);
  Check("above other windows once active",
        WaitFor([&] { return (GetWindowLongPtrW(zumaro.window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }, 3000));

  if (argc > 2) {
    const HANDLE marker = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(marker);
    Pause(3000);
  }

  // While it runs, a prefixed copy is converted at once.
  const auto copied = std::chrono::steady_clock::now();
  Clipboard::Set(self, L"@]}Ça coûte 3 × 4 € — Ελληνικά");
  CheckEqual("a prefixed copy is converted while running", L"Ca coute 3 X 4 € — Ελληνικά",
             Clipboard::Await(self, L"Ca coute 3 X 4 € — Ελληνικά", 3000));
  std::printf(
      "copy to converted clipboard: %lld ms\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - copied).count()));

  // Alt+K restores the original, then converts again.
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Alt+K restores", L"Ça coûte 3 × 4 € — Ελληνικά",
             Clipboard::Await(self, L"Ça coûte 3 × 4 € — Ελληνικά", 3000));
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Alt+K converts again", L"Ca coute 3 X 4 € — Ελληνικά",
             Clipboard::Await(self, L"Ca coute 3 X 4 € — Ελληνικά", 3000));

  // Letters written decomposed, a letter then a combining mark, are converted like the others.
  Clipboard::Set(self, L"@]}E\u0301le\u0300ve a\u0300 Noe\u0308l");
  CheckEqual("decomposed letters are converted", L"Eleve a Noel", Clipboard::Await(self, L"Eleve a Noel", 3000));

  // Another program copies a text and keeps the clipboard open: the tick waits, and converts
  // once it is free. The text is written with the clipboard held, so that no tick can read it
  // before it is busy.
  if (Clipboard::Open(self)) {
    Clipboard::Write(L"@]}été");
    Pause(2500);
    CloseClipboard();
  }
  CheckEqual("a clipboard held open is converted once free", L"ete", Clipboard::Await(self, L"ete", 3000));
  Check("no box for a clipboard that was busy", CountBoxes(kFailureTitle) == 0);

  // An owner that renders its text late keeps Zumaro's reading waiting, not its window; the text
  // is converted once rendered.
  {
    LateOwner late(L"@]}Noël gelé", 3000);
    WaitFor([&] { return late.announced(); }, 2000);
    const auto announced = std::chrono::steady_clock::now();
    Pause(300);
    // A thread stuck waiting on the owner still answers sent messages, not the keyboard.
    zumaro.pressKeys({VK_F1});
    const HWND manual = AwaitBox(L"Zumaro", 2000);
    const auto waited = std::chrono::steady_clock::now() - announced;
    Check("the window answers the keyboard while an owner is slow to render",
          manual != nullptr && waited < std::chrono::milliseconds(2900),
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) + " ms");
    PostMessageW(manual, WM_CLOSE, 0, 0);
    WaitFor([] { return CountBoxes(L"Zumaro") == 0; }, 3000);
    CheckEqual("and the late text is converted once rendered", L"Noel gele",
               Clipboard::Await(self, L"Noel gele", 5000));
  }
  Check("with no box", CountBoxes(kFailureTitle) == 0);
  Clipboard::Set(self, L"@]}été");
  Clipboard::Await(self, L"ete", 3000);

  // The command itself reports a busy clipboard, and loses nothing.
  if (Clipboard::Open(self)) {
    zumaro.pressKeys({VK_MENU, 'K'});
    const HWND failure = AwaitBox(kFailureTitle, 5000);
    Check("the command reports a busy clipboard in its box", failure != nullptr);
    Pause(1500);
    Check("one box for one command", CountBoxes(kFailureTitle) == 1);
    PostMessageW(failure, WM_CLOSE, 0, 0);
    WaitFor([] { return CountBoxes(kFailureTitle) == 0; }, 3000);
    CloseClipboard();
  }
  Pause(1500);
  CheckEqual("the busy command lost nothing", L"ete", Clipboard::Get(self));
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("the next command restores", L"été", Clipboard::Await(self, L"été", 3000));

  // Kill while another program holds the clipboard for half a second: it waits, without a box.
  if (Clipboard::Open(self)) {
    zumaro.pressKeys({VK_MENU, 'K'});
    Pause(500);
    CloseClipboard();
  }
  CheckEqual("Kill during a short hold converts once free", L"ete", Clipboard::Await(self, L"ete", 3000));
  Check("and shows no box", CountBoxes(kFailureTitle) == 0);
  zumaro.pressKeys({VK_MENU, 'K'});
  CheckEqual("Unkill then restores", L"été", Clipboard::Await(self, L"été", 3000));

  // A copy with HTML, RTF and a picture, as a word processor makes one: Kill leaves the converted
  // text alone on the clipboard, and Unkill gives back every format as the program wrote it.
  {
    const std::vector<Format> rich = RichFormats(L"Élève à Noël");
    Clipboard::SetRich(self, L"Élève à Noël", rich);
    Pause(300);
    zumaro.pressKeys({VK_MENU, 'K'});
    CheckEqual("Kill of a copy with HTML, RTF and a picture converts its text", L"Eleve a Noel",
               Clipboard::Await(self, L"Eleve a Noel", 3000));
    CheckEqual("and leaves the converted text alone", L"", Offered(rich));
    zumaro.pressKeys({VK_MENU, 'K'});
    CheckEqual("Unkill gives its text back", L"Élève à Noël", Clipboard::Await(self, L"Élève à Noël", 3000));
    CheckEqual("and every other format, byte for byte", L"", NotGivenBack(self, rich));
  }

  // Kill and Unkill, twenty times in a row, on a copy with HTML, RTF and a picture, while another
  // program keeps opening the clipboard without a window.
  {
    std::optional<WindowlessOpener> opener;
    opener.emplace();
    const std::vector<Format> rich = RichFormats(L"Noël à l'école");
    Clipboard::SetRich(self, L"Noël à l'école", rich);
    Pause(300);
    // The step that missed, and the time it missed.
    std::string missed;
    int time = 0;
    while (missed.empty() && ++time <= 20) {
      zumaro.pressKeys({VK_MENU, 'K'});
      if (Clipboard::Await(self, L"Noel a l'ecole", 3000) != L"Noel a l'ecole") missed = "Kill";
      zumaro.pressKeys({VK_MENU, 'K'});
      if (missed.empty() && Clipboard::Await(self, L"Noël à l'école", 3000) != L"Noël à l'école") missed = "Unkill";
      if (missed.empty() && !NotGivenBack(self, rich).empty()) missed = "Unkill of " + Utf8(NotGivenBack(self, rich));
    }
    opener.reset();
    const HWND failure = ShownBox(kFailureTitle);
    std::string detail;
    if (!missed.empty()) detail.append(missed).append(" missed at time ").append(std::to_string(time)).append("; ");
    if (failure != nullptr) detail.append("box: ").append(Utf8(BoxPrompt(failure)));
    Check("Kill then Unkill twenty times gives the copy back each time, and never a BOUTON CMD1 box",
          missed.empty() && failure == nullptr, detail);
    if (failure != nullptr) {
      PostMessageW(failure, WM_CLOSE, 0, 0);
      WaitFor([] { return CountBoxes(kFailureTitle) == 0; }, 3000);
    }
  }

  // Formatting larger than Zumaro keeps (64 MiB): Unkill gives the text back, and says once that
  // the formatting could not be kept.
  {
    const std::vector<Format> huge = {
        {"HTML Format", RegisterClipboardFormatW(L"HTML Format"), std::string((std::size_t{64} << 20) + 1, 'x')}};
    Clipboard::SetRich(self, L"Élève géant", huge);
    Pause(300);
    zumaro.pressKeys({VK_MENU, 'K'});
    CheckEqual("Kill of a copy with more than 64 MiB of HTML converts its text", L"Eleve geant",
               Clipboard::Await(self, L"Eleve geant", 10000));
    zumaro.pressKeys({VK_MENU, 'K'});
    CheckEqual("Unkill gives its text back", L"Élève géant", Clipboard::Await(self, L"Élève géant", 10000));
    const HWND lost = AwaitBox(L"Zumaro", 3000);
    CheckEqual("and says the formatting could not be kept", kFormattingLost,
               lost != nullptr ? BoxPrompt(lost) : L"<no box>");
    Pause(1500);
    Check("once", CountBoxes(L"Zumaro") == 1);
    PostMessageW(lost, WM_CLOSE, 0, 0);
    WaitFor([] { return CountBoxes(L"Zumaro") == 0; }, 3000);
    CheckEqual("and gives no HTML back", L"", Offered(huge));
  }

  MeasureRichUnkill(self, zumaro, 4);

  // A copy that a password manager marks is not converted, and Kill leaves it alone.
  for (const auto& [mark, value] :
       {std::pair{L"ExcludeClipboardContentFromMonitorProcessing", DWORD{1}},
        std::pair{L"CanIncludeInClipboardHistory", DWORD{0}}, std::pair{L"Clipboard Viewer Ignore", DWORD{1}}}) {
    const std::string name = Utf8(mark);
    Clipboard::SetMarked(self, L"@]}motdepassé", mark, value);
    Pause(1500);
    CheckEqual(("a copy marked " + name + " is not converted").c_str(), L"@]}motdepassé", Clipboard::Get(self));
    zumaro.pressKeys({VK_MENU, 'K'});
    const HWND refused = AwaitBox(kRefusalTitle, 3000);
    Check(("Kill refuses a copy marked " + name).c_str(), refused != nullptr);
    PostMessageW(refused, WM_CLOSE, 0, 0);
    WaitFor([] { return CountBoxes(kRefusalTitle) == 0; }, 3000);
    CheckEqual(("and leaves it on the clipboard (" + name + ")").c_str(), L"@]}motdepassé", Clipboard::Get(self));
  }
  // A history mark that allows the copy leaves it an ordinary one.
  Clipboard::SetMarked(self, L"@]}permisé", L"CanIncludeInClipboardHistory", 1);
  CheckEqual("a copy the history may keep is converted", L"permise", Clipboard::Await(self, L"permise", 3000));
  zumaro.pressKeys({VK_MENU, 'K'});
  Clipboard::Await(self, L"permisé", 3000);

  // A picture and Kill: refused, and the picture stays.
  Clipboard::SetPicture(self);
  Pause(1200);
  zumaro.pressKeys({VK_MENU, 'K'});
  const HWND noText = AwaitBox(kRefusalTitle, 3000);
  Check("Kill with a picture on the clipboard refuses", noText != nullptr);
  PostMessageW(noText, WM_CLOSE, 0, 0);
  WaitFor([] { return CountBoxes(kRefusalTitle) == 0; }, 3000);
  Check("and the picture stays", IsClipboardFormatAvailable(CF_DIB) != FALSE);

  // Nothing after the prefix: one refusal box, never stacked, never shown again for that text.
  Clipboard::Set(self, L"@]}");
  const HWND refusal = AwaitBox(kRefusalTitle, 3000);
  Check("the refusal box shows", refusal != nullptr);
  Pause(2500);
  Check("boxes never stack", CountBoxes(kRefusalTitle) == 1);
  PostMessageW(refusal, WM_CLOSE, 0, 0);
  Pause(2500);
  Check("the refusal is not shown again for the same text", CountBoxes(kRefusalTitle) == 0);
  CheckEqual("the clipboard keeps its text", L"@]}", Clipboard::Get(self));

  // F1 shows the manual under the application's name.
  zumaro.pressKeys({VK_F1});
  const HWND manual = AwaitBox(L"Zumaro", 3000);
  Check("F1 shows the manual", manual != nullptr);
  PostMessageW(manual, WM_CLOSE, 0, 0);
  Pause(300);

  // The placement is written on close and restored at the next start.
  SetWindowPos(zumaro.window, nullptr, 200, 150, 300, 250, SWP_NOZORDER | SWP_NOACTIVATE);
  Pause(300);
  Check("closing ends the program", zumaro.close());
  CheckEqual("placement saved in twips", L"TOP=2250 LEFT=3000 WIDTH=4500 HEIGHT=3750 ", StoredPlacement());
  Clipboard::Set(self, L"texte ordinaire");
  zumaro.start();
  CheckEqual("placement restored", L"200 150 300 250", Describe(zumaro.rect()));
  zumaro.close();

  // Values that are not numbers fall back to their defaults; a decimal comma is read.
  SetPlacement({{L"TOP", L"haut"}, {L"LEFT", L"1545,5"}, {L"WIDTH", L"0"}, {L"HEIGHT", L"-3"}});
  zumaro.start();
  CheckEqual("bad registry values fall back", L"103 7 167 167", Describe(zumaro.rect()));
  zumaro.close();

  // A placement on a monitor that is gone comes back onto the screen.
  SetPlacement({{L"TOP", L"1500"}, {L"LEFT", L"600000"}});
  zumaro.start();
  const RECT back = zumaro.rect();
  Check("a window off the screen comes back", back.left >= 0 && back.right <= GetSystemMetrics(SM_CXVIRTUALSCREEN),
        Utf8(Describe(back)));
  zumaro.close();

  // About names the version and the date of the running executable, even renamed and touched.
  const std::wstring renamed = L"Zumaro-renomme.exe";
  CopyFileW(argv[1], renamed.c_str(), FALSE);
  const HANDLE file = CreateFileW(renamed.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SYSTEMTIME local{2002, 5, 0, 19, 15, 54, 19, 0};
  SYSTEMTIME universal{};
  FILETIME written{};
  TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal);
  SystemTimeToFileTime(&universal, &written);
  SetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  Zumaro touched(renamed);
  touched.start();
  PostMessageW(touched.window, WM_COMMAND, 103, 0);  // mnuABOUT
  std::wstring about;
  WaitFor([&] { return !(about = BoxTitleStarting(L"ZUMARO Version 1.2.0 du ")).empty(); }, 3000);
  Check("About shows the version and the executable's date",
        about.find(L"2002") != std::wstring::npos && about.find(L":54:19") != std::wstring::npos, Utf8(about));
  PostMessageW(ShownBox(about.c_str()), WM_CLOSE, 0, 0);
  Pause(300);
  touched.close();
  DeleteFileW(renamed.c_str());

  CheckFailedStart();

  return Summary();
}
