// Drives Zumaro.exe's entries from other programs, as a user's starts, keys and shortcuts would:
// one window per logon session, /kill and /show from a later start, the global hotkey pressed
// in another program, requests from any program, /ascii, /autostart and the command line's refusals.
// Usage: drive_entries PATH_TO_ZUMARO_EXE
//        drive_entries --window TITLE  (shows a window of another program until ended)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/win32/autostart.h"
#include "win32/driving.h"
#include "win32/probe_checks.h"
#include "win32/zumaro_exe.h"
#include "window/texts.h"
#include "window/win32/form1.h"
#include "window/win32/instance_request.h"

namespace {

using namespace zumaro::win32::testing;
using zumaro::probe::Check;
using zumaro::probe::CheckEqual;
using zumaro::probe::Summary;
using zumaro::probe::Utf8;

namespace texts = zumaro::texts;
const zumaro::Request kKill(zumaro::RequestKind::Kill);

const wchar_t* const kForm1Class = zumaro::win32::Form1::kWindowClass;
const wchar_t kSection[] = L"Software\\PELMIRA";
const wchar_t kSettings[] = L"Software\\PELMIRA\\ZUMARO";
constexpr UINT kNoRepeat = 0x4000;  // MOD_NOREPEAT

// Another program's window, which has the focus while keys are pressed and owns what it copies.
HWND other = nullptr;

void SetClipboard(const std::wstring& text) { SetClipboardText(other, text); }
std::wstring Clipboard() { return ClipboardText(other); }
std::wstring AwaitClipboard(const std::wstring& expected, int ms) { return AwaitClipboardText(other, expected, ms); }

int CountZumaroWindows() { return static_cast<int>(Shown(kForm1Class).size()); }

// What Zumaro's window shows: asked of the control itself, as GetWindowText gives only the
// caption of another program's window.
std::wstring Text1(HWND window) {
  const HWND text1 = FindWindowExW(window, nullptr, L"Edit", nullptr);
  std::wstring text(static_cast<std::size_t>(SendMessageW(text1, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(SendMessageW(text1, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// A copy by another program, once Zumaro's window shows it.
void Copy(HWND window, const std::wstring& text) {
  SetClipboard(text);
  WaitFor([&] { return Text1(window) == text; }, 3000);
}

// Zumaro's settings with nothing in them but `name`, set to `value`; none at all for no name.
void SetSettings(const wchar_t* value, const wchar_t* name = L"SHORTCUT") {
  RegDeleteTreeW(HKEY_CURRENT_USER, kSection);
  if (value == nullptr) return;
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// One of Zumaro's settings, or "<none>".
std::wstring Setting(const wchar_t* name) {
  wchar_t value[64] = L"";
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kSettings, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return L"<none>";
  }
  return value;
}

// The value Zumaro.exe /autostart writes, or "<none>".
std::wstring RunValue() {
  wchar_t value[1024] = L"";
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, zumaro::app::kRunKey, zumaro::app::kRunValue, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return L"<none>";
  }
  return value;
}

void FocusOther() { KeepForeground(other); }

// The window that has the focus, by its title, for a check's failure.
std::string ForegroundTitle() {
  wchar_t title[128] = L"";
  GetWindowTextW(GetForegroundWindow(), title, 128);
  return Utf8(title);
}

// A request as another program may send it, whatever it holds; what the window answered, or -1
// when it did not answer in time.
LRESULT SendData(HWND window, ULONG_PTR mark, const std::string& bytes) {
  std::string copy = bytes;
  COPYDATASTRUCT data{.dwData = mark, .cbData = static_cast<DWORD>(copy.size()), .lpData = copy.data()};
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer) ==
      0) {
    return -1;
  }
  return static_cast<LRESULT>(answer);
}

void CheckLaterStarts(Zumaro& first, Zumaro& later) {
  Copy(first.window, L"Élève à Noël");
  FocusOther();
  const DWORD sequence = GetClipboardSequenceNumber();
  const int status = later.run(L"");
  Check("a second Zumaro.exe ends with status 0", status == 0, std::to_string(status));
  Check("without a window of its own", !later.showedWindow);
  Check("and leaves one window", CountZumaroWindows() == 1, std::to_string(CountZumaroWindows()));
  Check("which comes forward", WaitFor([&] { return GetForegroundWindow() == first.window; }, 3000));
  Check("the clipboard untouched", GetClipboardSequenceNumber() == sequence && Clipboard() == L"Élève à Noël");

  for (const wchar_t* show : {L"/show", L"--show"}) {
    FocusOther();
    const int shown = later.run(show);
    const std::string name = Utf8(show);
    Check((name + " ends with status 0").c_str(), shown == 0, std::to_string(shown));
    Check((name + " brings the window forward").c_str(),
          WaitFor([&] { return GetForegroundWindow() == first.window; }, 3000));
  }
  FocusOther();

  const int killed = later.run(L"/kill");
  Check("/kill ends with status 0", killed == 0, std::to_string(killed));
  CheckEqual("/kill converts", L"Eleve a Noel", AwaitClipboard(L"Eleve a Noel", 3000));
  Check("and leaves the focus where it was", GetForegroundWindow() == other, ForegroundTitle());
  later.run(L"--kill");
  CheckEqual("--kill again restores", L"Élève à Noël", AwaitClipboard(L"Élève à Noël", 3000));
  Check("still one window", CountZumaroWindows() == 1);

  // A copy made after a conversion, without Unkill, is the one /kill converts next.
  later.run(L"/kill");
  AwaitClipboard(L"Eleve a Noel", 3000);
  SetClipboard(L"Second message, déjà écrit");
  later.run(L"/kill");
  CheckEqual("/kill right after another copy converts that copy", L"Second message, deja ecrit",
             AwaitClipboard(L"Second message, deja ecrit", 3000));
  later.run(L"/kill");
  CheckEqual("and restores it", L"Second message, déjà écrit", AwaitClipboard(L"Second message, déjà écrit", 3000));

  // While a box is open, /kill is ignored as Alt+K is.
  PostMessageW(first.window, WM_COMMAND, zumaro::win32::kMnuMANUEL, 0);
  const HWND manual = AwaitBox(kApplicationTitle, 3000);
  Check("the manual's box is open", manual != nullptr);
  SetClipboard(L"Noël pendant la boîte");
  Pause(1500);
  later.run(L"/kill");
  Pause(1000);
  CheckEqual("/kill is ignored while a box is open", L"Noël pendant la boîte", Clipboard());
  Check("and brings no other box", Boxes(kApplicationTitle).size() == 1 && Shown(kBoxClass).size() == 1);
  Dismiss(manual);
  FocusOther();
}

void CheckRequestsFromAnyProgram(Zumaro& first) {
  Copy(first.window, L"Noël demandé");
  Check("a request from another program is taken",
        zumaro::win32::SendRequest(first.window, kKill) && AwaitClipboard(L"Noel demande", 3000) == L"Noel demande");
  zumaro::win32::SendRequest(first.window, kKill);
  AwaitClipboard(L"Noël demandé", 3000);
  const LRESULT unknown = SendData(first.window, zumaro::win32::kRequestMark, "tuer");
  const LRESULT unmarked = SendData(first.window, 0, "kill");
  const LRESULT longer = SendData(first.window, zumaro::win32::kRequestMark, std::string("kill\0", 5));
  const LRESULT large = SendData(first.window, zumaro::win32::kRequestMark, std::string(64 << 10, 'k'));
  Check("an unknown word, an unmarked, a longer and a large one are refused",
        unknown == FALSE && unmarked == FALSE && longer == FALSE && large == FALSE,
        std::to_string(unknown) + " " + std::to_string(unmarked) + " " + std::to_string(longer) + " " +
            std::to_string(large));
  Pause(500);
  CheckEqual("and do nothing", L"Noël demandé", Clipboard());
  DWORD_PTR answer = 0;
  Check("the window goes on", SendMessageTimeoutW(first.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &answer) != 0 &&
                                  CountZumaroWindows() == 1);
}

void CheckHotKey(Zumaro& first) {
  Copy(first.window, L"Ça coûte 3 × 4 €");
  FocusOther();
  PressKeys({VK_LWIN, VK_SHIFT, 'K'});
  CheckEqual("Win+Shift+K converts while another program has the focus", L"Ca coute 3 X 4 €",
             AwaitClipboard(L"Ca coute 3 X 4 €", 3000));
  Check("and the focus stays there", GetForegroundWindow() == other);
  PressKeys({VK_LWIN, VK_SHIFT, 'K'});
  CheckEqual("pressed again, it restores", L"Ça coûte 3 × 4 €", AwaitClipboard(L"Ça coûte 3 × 4 €", 3000));

  PostMessageW(first.window, WM_COMMAND, zumaro::win32::kMnuMANUEL, 0);
  const HWND manual = AwaitBox(kApplicationTitle, 3000);
  SetClipboard(L"Noël pendant la boîte");
  Pause(1500);
  FocusOther();
  PressKeys({VK_LWIN, VK_SHIFT, 'K'});
  Pause(1000);
  CheckEqual("the hotkey is ignored while a box is open", L"Noël pendant la boîte", Clipboard());
  Dismiss(manual);
}

// The /kill latency, from the start of Zumaro.exe /kill to the converted clipboard.
void MeasureKill(Zumaro& first, Zumaro& later) {
  std::vector<long long> took;
  for (int round = 0; round < 10; ++round) {
    const std::wstring original = L"Élève à Noël n°" + std::to_wstring(round);
    const std::wstring folded = L"Eleve a Noel n°" + std::to_wstring(round);
    Copy(first.window, original);
    const auto started = std::chrono::steady_clock::now();
    later.start(L"/kill");
    const bool converted = AwaitClipboard(folded, 5000) == folded;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    later.wait();
    later.end();
    if (converted) took.push_back(ms);
    later.run(L"/kill");
    AwaitClipboard(original, 3000);
  }
  Check("ten /kill in a row convert", took.size() == 10, std::to_string(took.size()));
  if (took.empty()) return;
  std::sort(took.begin(), took.end());
  std::printf("Zumaro.exe /kill to converted clipboard: median %lld ms of %zu (fastest %lld, slowest %lld)\n",
              took[took.size() / 2], took.size(), took.front(), took.back());
}

void CheckHotKeyGoesWithTheWindow() {
  const bool free = RegisterHotKey(other, 1, MOD_WIN | MOD_SHIFT | kNoRepeat, 'K') != FALSE;
  Check("once Zumaro has ended, Win+Shift+K is free for another program", free);
  if (free) UnregisterHotKey(other, 1);
}

void CheckKillWithNoneRunning(Zumaro& first) {
  SetClipboard(L"Noël au démarrage");
  Check("/kill with none running opens the window", first.open(L"/kill"));
  CheckEqual("and converts", L"Noel au demarrage", AwaitClipboard(L"Noel au demarrage", 5000));
  first.close();
}

void CheckSettings(Zumaro& first) {
  // A key another program holds: one box, and the rest goes on.
  const bool held = RegisterHotKey(other, 7, MOD_WIN | MOD_SHIFT | kNoRepeat, 'K') != FALSE;
  Check("a test program holds Win+Shift+K", held);
  SetClipboard(L"Noël malgré tout");
  first.open();
  const HWND taken = AwaitBox(kApplicationTitle, 5000);
  CheckEqual("a hotkey already taken is told in a box",
             Wide(std::u16string(texts::kShortcutStart) + u"Meta+Shift+K" + std::u16string(texts::kShortcutTaken) +
                  std::u16string(texts::kShortcutSettingInRegistry)),
             taken != nullptr ? BoxPrompt(taken) : L"<no box>");
  Pause(1500);
  Check("once", Boxes(kApplicationTitle).size() == 1, std::to_string(Boxes(kApplicationTitle).size()));
  Zumaro later(first.exe());
  later.run(L"/kill");
  Pause(1000);
  CheckEqual("/kill is ignored while that box is open", L"Noël malgré tout", Clipboard());
  Dismiss(taken);
  later.run(L"/kill");
  CheckEqual("and converts once it is closed", L"Noel malgre tout", AwaitClipboard(L"Noel malgre tout", 3000));
  FocusOther();
  PressKeys({VK_LWIN, VK_SHIFT, 'K'});
  MSG message;
  Check("the key reaches the program that holds it",
        WaitFor([&] { return PeekMessageW(&message, other, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) != FALSE; }, 3000));
  first.close();
  if (held) UnregisterHotKey(other, 7);

  // An empty setting turns the hotkey off.
  SetSettings(L"");
  first.open();
  Pause(1000);
  const bool free = RegisterHotKey(other, 8, MOD_WIN | MOD_SHIFT | kNoRepeat, 'K') != FALSE;
  Check("an empty SHORTCUT leaves Win+Shift+K to the others", free);
  Check("with no box", Boxes(kApplicationTitle).empty());
  if (free) UnregisterHotKey(other, 8);
  first.close();

  // Another key.
  SetSettings(L"Meta+Shift+F12");
  first.open();
  Copy(first.window, L"Noël en F12");
  FocusOther();
  PressKeys({VK_LWIN, VK_SHIFT, VK_F12});
  CheckEqual("SHORTCUT chooses another key", L"Noel en F12", AwaitClipboard(L"Noel en F12", 3000));
  first.close();

  // Ctrl+Alt is AltGr: refused, and left to the others.
  SetSettings(L"Ctrl+Alt+E");
  first.open();
  const HWND altGr = AwaitBox(kApplicationTitle, 5000);
  CheckEqual("Ctrl+Alt+E asked for is refused in a box",
             Wide(std::u16string(texts::kShortcutStart) + u"Ctrl+Alt+E" + std::u16string(texts::kShortcutAltGr) +
                  std::u16string(texts::kShortcutSettingInRegistry)),
             altGr != nullptr ? BoxPrompt(altGr) : L"<no box>");
  Dismiss(altGr);
  const bool left = RegisterHotKey(other, 9, MOD_CONTROL | MOD_ALT, 'E') != FALSE;
  Check("and left to another program", left);
  if (left) UnregisterHotKey(other, 9);
  first.close();
  SetSettings(nullptr);
}

// Mail-safe text: the setting read at start, the menu's item, and a later start's /ascii.
void CheckMailSafeText(Zumaro& first, Zumaro& later) {
  const std::wstring summer = L"l\u2019été «\u00a0chaud\u202f»";
  const std::wstring byTheTable = L"l\u2019ete «\u00a0chaud\u202f»";
  SetSettings(L"oui", L"ASCII");
  SetClipboard(L"@]}" + summer);
  first.open();
  const HWND unknown = AwaitBox(kApplicationTitle, 5000);
  CheckEqual("an ASCII setting neither 1 nor 0 is told in a box",
             Wide(std::u16string(texts::kAsciiSettingStart) + u"oui" + std::u16string(texts::kAsciiSettingUnknown)),
             unknown != nullptr ? BoxPrompt(unknown) : L"<no box>");
  Pause(1000);
  Check("once", Boxes(kApplicationTitle).size() == 1, std::to_string(Boxes(kApplicationTitle).size()));
  Dismiss(unknown);
  CheckEqual("and a prefixed copy is converted without the option", byTheTable, AwaitClipboard(byTheTable, 3000));
  first.close();

  SetSettings(L"1", L"ASCII");
  SetClipboard(L"@]}" + summer);
  first.open();
  CheckEqual("with ASCII 1 a prefixed copy becomes plain ASCII", L"l'ete \"chaud\"",
             AwaitClipboard(L"l'ete \"chaud\"", 3000));
  Check("with no box", Boxes(kApplicationTitle).empty());
  SetForegroundWindow(first.window);
  WaitFor([&] { return GetForegroundWindow() == first.window; }, 3000);
  PressKeys({VK_MENU, 'O'});
  Pause(300);
  PressKeys({'A'});
  CheckEqual("Options > Texte ASCII turns it off, and the setting follows", L"0", [] {
    WaitFor([] { return Setting(L"ASCII") == L"0"; }, 3000);
    return Setting(L"ASCII");
  }());
  SetClipboard(L"@]}Œuvre " + summer);
  CheckEqual("then the accent table alone converts", L"Œuvre " + byTheTable,
             AwaitClipboard(L"Œuvre " + byTheTable, 3000));
  const int status = later.run(L"/ascii on");
  Check("/ascii on ends with status 0", status == 0, std::to_string(status));
  CheckEqual("and the setting follows", L"1", Setting(L"ASCII"));
  SetClipboard(L"@]}Œuvre " + summer);
  CheckEqual("and the running Zumaro makes copies plain ASCII at once", L"OEuvre l'ete \"chaud\"",
             AwaitClipboard(L"OEuvre l'ete \"chaud\"", 3000));
  later.run(L"/kill");
  CheckEqual("Unkill gives back the original", L"Œuvre " + summer, AwaitClipboard(L"Œuvre " + summer, 3000));
  first.close();
  SetSettings(nullptr);
}

void CheckTwoStartsAtOnce(const std::wstring& exe) {
  Zumaro one(exe);
  Zumaro two(exe);
  one.start(L"");
  two.start(L"");
  HWND window = nullptr;
  WaitFor(
      [&] { return (window = FindWindowW(kForm1Class, kFormCaption.c_str())) != nullptr && IsWindowVisible(window); },
      30000);
  Pause(2000);
  Check("two starts at once end with one window", CountZumaroWindows() == 1, std::to_string(CountZumaroWindows()));
  const bool oneEnded = WaitForSingleObject(one.process().hProcess, 0) == WAIT_OBJECT_0;
  const bool twoEnded = WaitForSingleObject(two.process().hProcess, 0) == WAIT_OBJECT_0;
  Check("and one program", oneEnded != twoEnded);
  Zumaro& running = oneEnded ? two : one;
  Zumaro& ended = oneEnded ? one : two;
  Check("the other ended with status 0", ended.wait(1000) == 0);
  running.window = window;
  Check("which closes as usual", running.close());
  ended.end();
}

void CheckCommandLine(Zumaro& later, const std::wstring& exe) {
  later.start(L"/tuer");
  const HWND refusal = AwaitBox(kApplicationTitle, 5000);
  CheckEqual("an unknown argument is told in a box",
             Wide(std::u16string(texts::kUnknownArgumentStart) + u"/tuer" + std::u16string(texts::kUnknownArgumentEnd)),
             refusal != nullptr ? BoxPrompt(refusal) : L"<no box>");
  Check("without a window", CountZumaroWindows() == 0);
  Dismiss(refusal);
  const int refused = later.wait(5000);
  later.end();
  Check("and ends with status 2", refused == 2, std::to_string(refused));

  // /autostart writes and removes the Run value, and says so.
  const auto autostart = [&](const wchar_t* arguments, std::u16string_view said) {
    later.start(arguments);
    const HWND box = AwaitBox(kApplicationTitle, 5000);
    const std::wstring prompt = box != nullptr ? BoxPrompt(box) : L"<no box>";
    Dismiss(box);
    const int status = later.wait(5000);
    later.end();
    CheckEqual((Utf8(arguments) + " says what it did").c_str(),
               Wide(std::u16string(said) + std::u16string(texts::kAutostartRunKey)), prompt);
    Check((Utf8(arguments) + " ends with status 0").c_str(), status == 0, std::to_string(status));
  };
  autostart(L"/autostart on", texts::kAutostartOn);
  CheckEqual("/autostart on writes the Run value: the program's own path, quoted", L"\"" + exe + L"\"", RunValue());
  autostart(L"/autostart off", texts::kAutostartOff);
  CheckEqual("/autostart off removes it", L"<none>", RunValue());
  autostart(L"--autostart off", texts::kAutostartAlreadyOff);
}

// Another program's window, shown until this program is ended: the shell script gives it the
// focus before it presses keys at the X display.
int ShowWindow(const wchar_t* title) {
  const HWND window = CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 400, 200,
                                      nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--window") return ShowWindow(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: drive_entries PATH_TO_ZUMARO_EXE | --window TITLE\n");
    return 2;
  }
  wchar_t full[MAX_PATH];
  const std::wstring exe(full, GetFullPathNameW(argv[1], MAX_PATH, full, nullptr));
  other = CreateWindowExW(0, L"STATIC", L"autre programme", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 400, 200,
                          nullptr, nullptr, nullptr, nullptr);
  SetSettings(nullptr);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, zumaro::app::kRunKey, zumaro::app::kRunValue);

  Zumaro first(exe);
  Zumaro later(exe);
  SetClipboard(L"texte");
  Check("the window opens", first.open());
  CheckLaterStarts(first, later);
  CheckRequestsFromAnyProgram(first);
  CheckHotKey(first);
  MeasureKill(first, later);
  Check("closing ends the program", first.close());
  CheckHotKeyGoesWithTheWindow();
  CheckKillWithNoneRunning(first);
  CheckSettings(first);
  CheckMailSafeText(first, later);
  CheckTwoStartsAtOnce(exe);
  CheckCommandLine(later, exe);

  return Summary();
}
