// Drives the conversion of a selection in place through Zumaro.exe, as a user does it in another
// program: a text box of this program's with a sentence selected in the middle of other text,
// then Zumaro.exe /kill-selection, the hotkey Win+Ctrl+K, the hotkey held down, nothing selected,
// and /kill-selection with no Zumaro running. The clipboard must hold afterwards exactly what it
// held before. Prints the time from the request to the text replaced and to the clipboard back.
// Usage: drive_selection PATH_TO_ZUMARO_EXE
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win32/driving.h"
#include "win32/probe_checks.h"
#include "win32/zumaro_exe.h"
#include "window/texts.h"
#include "window/win32/notice_window.h"

namespace {

using namespace zumaro::win32::testing;
using zumaro::probe::Check;
using zumaro::probe::CheckEqual;
using zumaro::probe::Summary;
using zumaro::probe::Utf8;
using Clock = std::chrono::steady_clock;

namespace texts = zumaro::texts;

const std::wstring kBefore = L"Première ligne, à garder.\r\nAvant : ";
const std::wstring kSentence = L"Le café est prêt à Noël, déjà chaud.";
const std::wstring kFolded = L"Le cafe est pret a Noel, deja chaud.";
const std::wstring kAfter = L" Après.\r\nDernière ligne, à garder.";
const std::wstring kDocument = kBefore + kSentence + kAfter;
const std::wstring kConverted = kBefore + kFolded + kAfter;

// What the clipboard held before: a text and a format of a program's own, with bytes no text has.
const std::wstring kClipboardText = L"Presse-papiers d'avant, intact : œuf, Ÿ.";
const std::string kCustomBytes("\x00\x01\xFF\xFE binaire \x00\x7F fin", 20);
const wchar_t kCustomFormat[] = L"Zumaro Test Format";

HWND editor = nullptr;
HWND edit = nullptr;

std::wstring EditText() {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The text box of the editor has the keyboard.
void FocusEditor() {
  KeepForeground(editor, [] { SetFocus(edit); });
}

// The document, with the characters from `from` to `to` selected, focused, its undo forgotten.
void Select(std::size_t from, std::size_t to) {
  SetWindowTextW(edit, kDocument.c_str());
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  FocusEditor();
  SendMessageW(edit, EM_SETSEL, from, to);
}

void SelectSentence() { Select(kBefore.size(), kBefore.size() + kSentence.size()); }

void CopyBefore() {
  if (!OpenClipboardWith(editor)) return;
  WriteText(kClipboardText);
  PutOnClipboard(RegisterClipboardFormatW(kCustomFormat), kCustomBytes.data(), kCustomBytes.size());
  CloseClipboard();
}

// A format's bytes as far as `size` goes (Windows rounds blocks up), or "<none>".
std::string ClipboardBytes(UINT format, std::size_t size) {
  if (!OpenClipboardWith(editor)) return "<clipboard busy>";
  std::string bytes = "<none>";
  if (HANDLE data = GetClipboardData(format)) {
    if (const auto* locked = static_cast<const char*>(GlobalLock(data))) {
      bytes.assign(locked, std::min<std::size_t>(size, GlobalSize(data)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return bytes;
}

bool ClipboardAsBefore() {
  return ClipboardText(editor) == kClipboardText &&
         ClipboardBytes(RegisterClipboardFormatW(kCustomFormat), kCustomBytes.size()) == kCustomBytes;
}

std::vector<HWND> Notices() { return Shown(zumaro::win32::NoticeWindow::kWindowClass); }

bool Down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// The keys that must not be left down.
std::string KeysDown() {
  std::string down;
  for (const auto& [key, name] : std::vector<std::pair<int, const char*>>{{VK_LWIN, "Win"},
                                                                          {VK_RWIN, "Win (right)"},
                                                                          {VK_CONTROL, "Ctrl"},
                                                                          {VK_SHIFT, "Shift"},
                                                                          {VK_MENU, "Alt"},
                                                                          {VK_INSERT, "Insert"},
                                                                          {'K', "K"}}) {
    if (Down(key)) down += std::string(down.empty() ? "" : " ") + name;
  }
  return down;
}

void SendKeys(const std::vector<WORD>& keys, bool up) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// How long a request took to replace the text, and to give the clipboard back.
struct Timing {
  long long replacedMs = -1;
  long long givenBackMs = -1;
};
std::vector<Timing> timings;

// Waits for the sentence to be replaced, then for the clipboard to be given back; checks both.
void CheckConverted(const std::string& how, Clock::time_point asked, bool timed = true) {
  Timing timing;
  const bool replaced = WaitFor([] { return EditText() != kDocument; }, 5000);
  if (replaced) timing.replacedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
  CheckEqual((how + ": the selected sentence is converted in place, the rest untouched").c_str(), kConverted,
             EditText());
  const bool back = WaitFor(ClipboardAsBefore, 3000);
  if (back) timing.givenBackMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
  Check((how + ": the clipboard holds what it held, its text and a program's own format byte for byte").c_str(), back,
        "text: " + Utf8(ClipboardText(editor)));
  Check((how + ": the focus stays in the text box").c_str(), GetForegroundWindow() == editor && GetFocus() == edit);
  Check((how + ": no box, no notice").c_str(), Shown(kBoxClass).empty() && Notices().empty());
  if (replaced && back && timed) timings.push_back(timing);
}

void CheckRequests(Zumaro& later) {
  for (const wchar_t* spelling : {L"/kill-selection", L"--kill-selection"}) {
    CopyBefore();
    SelectSentence();
    const auto asked = Clock::now();
    later.run(spelling);
    CheckConverted(Utf8(spelling), asked);
  }
  // The program's own undo puts the sentence back.
  SendMessageW(edit, EM_UNDO, 0, 0);
  CheckEqual("the text box's undo brings the original sentence back", kDocument, EditText());
}

void CheckHotKey() {
  for (int round = 0; round < 5; ++round) {
    CopyBefore();
    SelectSentence();
    const auto asked = Clock::now();
    PressKeys({VK_LWIN, VK_CONTROL, 'K'});
    CheckConverted("Win+Ctrl+K", asked);
    Check("Win+Ctrl+K: no key is left down", KeysDown().empty(), KeysDown());
  }

  // Held down longer than Zumaro waits: it lets go of Win and Ctrl itself, and converts once.
  CopyBefore();
  SelectSentence();
  SendKeys({VK_LWIN, VK_CONTROL, 'K'}, false);
  const auto asked = Clock::now();
  Pause(300);
  Check("Win+Ctrl+K held down: Win and Ctrl are down", Down(VK_LWIN) && Down(VK_CONTROL), KeysDown());
  CheckEqual("Win+Ctrl+K held down: Zumaro waits for them", kDocument, EditText());
  Pause(2200);
  Check("Win+Ctrl+K held down: Zumaro has let go of Win and Ctrl", !Down(VK_LWIN) && !Down(VK_CONTROL), KeysDown());
  SendKeys({'K', VK_CONTROL, VK_LWIN}, true);
  CheckConverted("Win+Ctrl+K held down", asked, false);
  Check("Win+Ctrl+K held down: no key is left down", KeysDown().empty(), KeysDown());
  SendMessageW(edit, EM_UNDO, 0, 0);
  CheckEqual("Win+Ctrl+K held down: one conversion, which one undo takes back", kDocument, EditText());
}

void CheckNothingSelected(Zumaro& later) {
  CopyBefore();
  Select(kBefore.size(), kBefore.size());
  const DWORD sequence = GetClipboardSequenceNumber();
  later.run(L"/kill-selection");
  const bool told = WaitFor([] { return !Notices().empty(); }, 4000);
  Check("nothing selected: the user is told in a notice", told);
  const std::vector<HWND> notices = Notices();
  CheckEqual("which says so", Wide(texts::kNothingSelected), notices.empty() ? L"<none>" : Title(notices.front()));
  Check("without a box", Shown(kBoxClass).empty());
  Check("and the focus stays in the text box", GetForegroundWindow() == editor && GetFocus() == edit);
  CheckEqual("the text box is unchanged", kDocument, EditText());
  Check("the clipboard is untouched", GetClipboardSequenceNumber() == sequence && ClipboardAsBefore());
  Check("the notice goes by itself",
        WaitFor([] { return Notices().empty(); }, static_cast<int>(zumaro::win32::NoticeWindow::kShownMs) + 2000));
}

void CheckWithNoneRunning(Zumaro& first) {
  CopyBefore();
  SelectSentence();
  const auto asked = Clock::now();
  first.start(L"/kill-selection");
  const bool replaced = WaitFor([] { return EditText() != kDocument; }, 30000);
  Check("/kill-selection with none running starts Zumaro", replaced);
  CheckEqual("which converts the selection in place", kConverted, EditText());
  Check("and leaves the clipboard as it was", WaitFor(ClipboardAsBefore, 3000));
  Check("and the focus in the text box", GetForegroundWindow() == editor && GetFocus() == edit);
  std::printf(
      "Zumaro.exe /kill-selection, none running, to the text replaced: %lld ms\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count()));
  first.window = FindWindowW(nullptr, kFormCaption.c_str());
  first.close();
}

void SetSelectionShortcut(const wchar_t* key) {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\PELMIRA");
  if (key == nullptr) return;
  HKEY settings = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\PELMIRA\\ZUMARO", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &settings,
                  nullptr);
  RegSetValueExW(settings, L"SELECTIONSHORTCUT", 0, REG_SZ, reinterpret_cast<const BYTE*>(key),
                 static_cast<DWORD>((std::wcslen(key) + 1) * sizeof(wchar_t)));
  RegCloseKey(settings);
}

// SELECTIONSHORTCUT chooses the key, or none; a key taken is told as SHORTCUT's is.
void CheckSettings(Zumaro& first) {
  constexpr UINT kNoRepeat = 0x4000;  // MOD_NOREPEAT
  const bool held = RegisterHotKey(editor, 7, MOD_WIN | MOD_CONTROL | kNoRepeat, 'K') != FALSE;
  Check("a test program holds Win+Ctrl+K", held);
  first.open();
  const HWND taken = AwaitBox(kApplicationTitle, 5000);
  CheckEqual("Win+Ctrl+K already taken is told in a box, naming SELECTIONSHORTCUT",
             Wide(std::u16string(texts::kShortcutStart) + u"Meta+Ctrl+K" + std::u16string(texts::kShortcutTaken) +
                  std::u16string(texts::kSelectionShortcutSettingInRegistry)),
             taken != nullptr ? BoxPrompt(taken) : L"<no box>");
  if (taken != nullptr) Dismiss(taken);
  first.close();
  if (held) UnregisterHotKey(editor, 7);

  SetSelectionShortcut(L"");
  first.open();
  Pause(1000);
  const bool free = RegisterHotKey(editor, 8, MOD_WIN | MOD_CONTROL | kNoRepeat, 'K') != FALSE;
  Check("an empty SELECTIONSHORTCUT leaves Win+Ctrl+K to the others, with no box",
        free && Boxes(kApplicationTitle).empty());
  if (free) UnregisterHotKey(editor, 8);
  first.close();

  SetSelectionShortcut(L"Meta+Ctrl+F12");
  first.open();
  CopyBefore();
  SelectSentence();
  const auto asked = Clock::now();
  PressKeys({VK_LWIN, VK_CONTROL, VK_F12});
  CheckConverted("SELECTIONSHORTCUT Meta+Ctrl+F12", asked, false);
  first.close();
  SetSelectionShortcut(nullptr);
}

void PrintTimings() {
  if (timings.empty()) return;
  std::vector<long long> replaced;
  std::vector<long long> back;
  for (const Timing& timing : timings) {
    replaced.push_back(timing.replacedMs);
    back.push_back(timing.givenBackMs);
  }
  std::sort(replaced.begin(), replaced.end());
  std::sort(back.begin(), back.end());
  std::printf(
      "request to text replaced: median %lld ms (%lld to %lld); to clipboard back: median %lld ms (%lld to "
      "%lld), of %zu\n",
      replaced[replaced.size() / 2], replaced.front(), replaced.back(), back[back.size() / 2], back.front(),
      back.back(), timings.size());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: drive_selection PATH_TO_ZUMARO_EXE\n");
    return 2;
  }
  wchar_t full[MAX_PATH];
  const std::wstring exe(full, GetFullPathNameW(argv[1], MAX_PATH, full, nullptr));
  editor = CreateWindowExW(0, L"STATIC", L"éditeur", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 500, 300, nullptr,
                           nullptr, nullptr, nullptr);
  edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 480, 260, editor,
                         nullptr, nullptr, nullptr);
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\PELMIRA");

  Zumaro first(exe);
  Zumaro later(exe);
  CopyBefore();
  Check("the window opens", first.open());
  CheckRequests(later);
  CheckHotKey();
  CheckNothingSelected(later);
  PrintTimings();
  Check("closing ends the program", first.close());
  CheckWithNoneRunning(first);
  CheckSettings(first);
  return Summary();
}
