#pragma once

// What the programs that drive Zumaro.exe, or watch the clipboard beside it, do as another
// program would: wait while answering what the system sends their windows, copy and read the
// clipboard, find the message boxes on the screen, press keys and start programs.
#include <windows.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/probe_checks.h"

namespace zumaro::win32::testing {

// Waits `ms`, delivering this thread's messages meanwhile, as any program does: the system asks
// the clipboard's owner about it by sent messages, and a window shown needs its own.
inline void Pause(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

// Asks `done` until it holds, with a pause of 20 ms after each no, for `ms` of pauses at the
// most; returns whether it held.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited <= ms; waited += 20) {
    if (done()) return true;
    Pause(20);
  }
  return false;
}

// Gives `window` the focus until it stays there: under Wine the window manager's word on an
// earlier activation (a window brought forward) may come after, and take it back. `then` runs at
// each look that finds it in front (a text box of it given the keyboard's focus).
inline void KeepForeground(HWND window, const std::function<void()>& then = nullptr) {
  int steady = 0;
  WaitFor(
      [&] {
        if (GetForegroundWindow() != window) {
          steady = 0;
          SetForegroundWindow(window);
          return false;
        }
        if (then) then();
        return ++steady > 25;
      },
      3000);
}

// Global memory holding `size` bytes from `bytes`, or nothing.
inline HGLOBAL InGlobalMemory(const void* bytes, std::size_t size) {
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return nullptr;
  void* data = GlobalLock(memory);
  if (data == nullptr) {
    GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(data, bytes, size);
  GlobalUnlock(memory);
  return memory;
}

inline HGLOBAL InGlobalMemory(const std::string& bytes) { return InGlobalMemory(bytes.data(), bytes.size()); }

// A device-independent bitmap of `width` x `height` pixels, each different.
inline std::string DibBytes(int width, int height) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  std::string bytes(sizeof(header) + std::size_t(width) * std::size_t(height) * 4, '\0');
  std::memcpy(bytes.data(), &header, sizeof(header));
  for (std::size_t i = sizeof(header); i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  return bytes;
}

// Opens the clipboard with `owner`, waiting up to two seconds for another program to close it.
inline bool OpenClipboardWith(HWND owner) {
  return WaitFor([&] { return OpenClipboard(owner) != FALSE; }, 2000);
}

// Adds `format` with `size` bytes from `bytes` to a clipboard this program has open; false when
// the memory cannot be had or the clipboard refuses it (the memory is then freed).
inline bool PutOnClipboard(UINT format, const void* bytes, std::size_t size) {
  const HGLOBAL memory = InGlobalMemory(bytes, size);
  if (memory == nullptr) return false;
  if (SetClipboardData(format, memory) != nullptr) return true;  // the clipboard owns it now
  GlobalFree(memory);
  return false;
}

// Empties a clipboard this program has open and puts `text` on it, as a copy does.
inline bool WriteText(const std::wstring& text) {
  return EmptyClipboard() && PutOnClipboard(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// Copies `text` as the program whose window is `owner` does.
inline void SetClipboardText(HWND owner, const std::wstring& text) {
  if (!OpenClipboardWith(owner)) return;
  WriteText(text);
  CloseClipboard();
}

// The clipboard's text, read as another program reads it, with `owner` as its window.
inline std::wstring ClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return L"<clipboard busy>";
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* locked = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = locked;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Waits up to `ms` for the clipboard to hold `expected`, read with `owner`; returns what it holds
// then.
inline std::wstring AwaitClipboardText(HWND owner, const std::wstring& expected, int ms) {
  std::wstring now;
  WaitFor([&] { return (now = ClipboardText(owner)) == expected; }, ms);
  return now;
}

inline constexpr wchar_t kBoxClass[] = L"#32770";

inline std::wstring Title(HWND window) {
  wchar_t title[256] = L"";
  GetWindowTextW(window, title, 256);
  return title;
}

inline std::wstring ClassName(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// What ShownWindows keeps, and what it has found.
struct WindowSearch {
  const std::function<bool(HWND)>& keep;
  std::vector<HWND> found;
};

inline BOOL CALLBACK AddShownWindow(HWND window, LPARAM search) {
  auto& [keep, found] = *reinterpret_cast<WindowSearch*>(search);
  if (IsWindowVisible(window) && keep(window)) found.push_back(window);
  return TRUE;
}

// The windows shown on the screen, of every program, that `keep` keeps.
inline std::vector<HWND> ShownWindows(const std::function<bool(HWND)>& keep) {
  WindowSearch search{keep, {}};
  EnumWindows(AddShownWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The windows shown of a class, of every program.
inline std::vector<HWND> Shown(std::wstring_view className) {
  return ShownWindows([&](HWND window) { return ClassName(window) == className; });
}

// The message boxes shown with that title.
inline std::vector<HWND> Boxes(std::wstring_view title) {
  return ShownWindows([&](HWND window) { return ClassName(window) == kBoxClass && Title(window) == title; });
}

inline int CountBoxes(std::wstring_view title) { return static_cast<int>(Boxes(title).size()); }

// The titles of the message boxes shown.
inline std::vector<std::wstring> BoxTitles() {
  std::vector<std::wstring> titles;
  for (HWND box : Shown(kBoxClass)) titles.push_back(Title(box));
  return titles;
}

// A message box shown with that title, or nothing: a closed one may linger hidden for a moment.
inline HWND ShownBox(std::wstring_view title) {
  const std::vector<HWND> boxes = Boxes(title);
  return boxes.empty() ? nullptr : boxes.front();
}

inline HWND AwaitBox(std::wstring_view title, int ms) {
  HWND box = nullptr;
  WaitFor([&] { return (box = ShownBox(title)) != nullptr; }, ms);
  return box;
}

// The text a message box shows.
inline std::wstring BoxPrompt(HWND box) {
  wchar_t prompt[1024] = L"";
  GetDlgItemTextW(box, 0xFFFF, prompt, 1024);
  return prompt;
}

// Presses the box's OK, and waits for it to go.
inline void Dismiss(HWND box) {
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 3000);
}

// Presses `keys` together: down in their order, up in the other.
inline void PressKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> inputs;
  const auto press = [&](WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  for (WORD key : keys) press(key, 0);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) press(*key, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Starts `exe` with `arguments`; the process is the caller's to end and close.
inline bool StartProgram(const std::wstring& exe, const std::wstring& arguments, PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring command = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  process = {};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  process.hThread = nullptr;
  return true;
}

// This program's own executable.
inline std::wstring ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// A program built beside this one.
inline std::wstring Beside(const wchar_t* name) {
  const std::wstring self = ThisProgram();
  return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

// A program by its process id and the name of its executable, without its folder.
inline std::string ProgramName(DWORD process) {
  std::string name = "process " + std::to_string(process);
  if (const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process)) {
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(handle, 0, path, &size)) {
      const std::wstring full(path, size);
      name += " (" + probe::Utf8(full.substr(full.find_last_of(L"\\/") + 1)) + ")";
    }
    CloseHandle(handle);
  }
  return name;
}

// The program that holds the clipboard open.
inline std::string ClipboardHolder() {
  DWORD process = 0;
  const HWND holder = GetOpenClipboardWindow();
  if (holder == nullptr || GetWindowThreadProcessId(holder, &process) == 0) return "a program without a window";
  return ProgramName(process);
}

}  // namespace zumaro::win32::testing
