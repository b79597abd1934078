#include "window/win32/win32_focused_program.h"

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "window/failure.h"
#include "window/texts.h"
#include "window/win32/message_window.h"
#include "window/win32/open_clipboard.h"
#include "window/win32/system_error.h"
#include "window/win32/win32_text.h"

namespace zumaro::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"ZumaroFocusedProgram";
// Posted once the offered text has been rendered for the program that pastes it.
constexpr UINT kRendered = WM_APP + 1;
static_assert(kRendered != Win32Scheduler::kPosted);
constexpr UINT_PTR kClosedTimer = 1;
static_assert(kClosedTimer != Win32Scheduler::kTimerId);
constexpr UINT kClosedPollMs = 10;
constexpr int kMostClosedPolls = 50;
// The copy has just been read: its program, or a clipboard tool, may still hold the clipboard.
constexpr int kOfferOpenTries = 5;
// Unassigned to any key: pressed while a Windows key or Alt is down, it keeps their release
// from opening the Start menu or the menu bar.
constexpr WORD kHarmlessKey = 0xE8;

// The keys a shortcut or a launcher's key may still hold down.
constexpr WORD kModifiers[] = {VK_LWIN, VK_RWIN, VK_LCONTROL, VK_RCONTROL, VK_LSHIFT, VK_RSHIFT, VK_LMENU, VK_RMENU};

bool Down(WORD key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  const bool extended = key == VK_INSERT || key == VK_RCONTROL || key == VK_RMENU || key == VK_LWIN || key == VK_RWIN;
  input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
  input.ki.dwExtraInfo = Win32FocusedProgram::kKeyMark;
  return input;
}

// Down in their order, up in the other.
std::vector<INPUT> Chord(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) inputs.push_back(Key(key, false));
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) inputs.push_back(Key(*key, true));
  return inputs;
}

// Whether Windows took every key; GetLastError() says why not.
bool Send(std::vector<INPUT>& inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

void SendOrThrow(std::vector<INPUT> inputs) {
  if (!Send(inputs)) throw Failure(std::u16string(texts::kKeysNotSent) + SystemErrorText(GetLastError()));
}

// A process's integrity level (SECURITY_MANDATORY_*_RID); nothing when it cannot be read.
std::optional<DWORD> IntegrityOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  const UniqueHandle owned(token);
  alignas(TOKEN_MANDATORY_LABEL) BYTE label[64];
  DWORD size = 0;
  if (!GetTokenInformation(token, TokenIntegrityLevel, label, sizeof(label), &size)) return std::nullopt;
  const PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label)->Label.Sid;
  return *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1u);
}

// Windows keeps the keys of a program from one of higher integrity (User Interface Privilege
// Isolation), and SendInput does not say it did: it is asked beforehand. A process this one may
// not even look at is taken for one above it.
bool RunsAboveThisProgram(HWND window) {
  DWORD id = 0;
  if (window == nullptr || GetWindowThreadProcessId(window, &id) == 0) return false;
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  const std::optional<DWORD> theirs = IntegrityOf(process.get());
  if (!theirs) return GetLastError() == ERROR_ACCESS_DENIED;
  const std::optional<DWORD> ours = IntegrityOf(GetCurrentProcess());
  return ours && *theirs > *ours;
}

DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &id);
  return id;
}

// Marks beside the offered text that keep clipboard histories and tools from taking it for a
// copy of the user's: it is on the clipboard only for the paste. Without them it is offered all
// the same.
void MarkNotForHistory() {
  const DWORD no = 0;
  for (const wchar_t* name : {L"ExcludeClipboardContentFromMonitorProcessing", L"CanIncludeInClipboardHistory",
                              L"CanUploadToCloudClipboard"}) {
    const UINT format = RegisterClipboardFormatW(name);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(no));
    if (format == 0 || memory == nullptr) continue;
    if (void* data = GlobalLock(memory)) {
      std::memcpy(data, &no, sizeof(no));
      GlobalUnlock(memory);
      if (SetClipboardData(format, memory) != nullptr) continue;  // the clipboard owns it now
    }
    GlobalFree(memory);
  }
}

}  // namespace

Win32FocusedProgram::Win32FocusedProgram(HINSTANCE instance)
    : window_(MakeMessageWindow(instance, kWindowClass, WindowProcedure, this)),
      scheduler_(window_.get()),
      notice_(instance) {}

Win32FocusedProgram::~Win32FocusedProgram() {
  // Its last messages (the offered text rendered for good) need what it offers.
  window_.reset();
}

LRESULT CALLBACK Win32FocusedProgram::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32FocusedProgram*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return self->handleMessage(window, message, wParam, lParam);
}

LRESULT Win32FocusedProgram::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RENDERFORMAT: {
      if (wParam != CF_UNICODETEXT) return 0;
      render();
      // Only the program the paste key went to counts: a clipboard tool may read it first.
      const DWORD reader = ProcessOf(GetOpenClipboardWindow());
      if (read_ && (reader == 0 || pasteProcess_ == 0 || reader == pasteProcess_)) {
        PostMessageW(window, kRendered, 0, 0);
      }
      return 0;
    }
    case WM_RENDERALLFORMATS:
      // This window goes while the clipboard still promises its text.
      if (OpenClipboard(window)) {
        if (GetClipboardOwner() == window) render();
        CloseClipboard();
      }
      return 0;
    case WM_DESTROYCLIPBOARD:
      offered_.clear();
      return 0;
    case kRendered:
      closedPolls_ = 0;
      readWhenClosed();
      return 0;
    case Win32Scheduler::kPosted:
      scheduler_.runPosted();
      return 0;
    case WM_TIMER:
      if (wParam == Win32Scheduler::kTimerId) scheduler_.fire();
      if (wParam == kClosedTimer) {
        KillTimer(window, kClosedTimer);
        readWhenClosed();
      }
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Win32FocusedProgram::render() {
  const std::size_t bytes = (offered_.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return;
  if (void* data = GlobalLock(memory)) {
    std::memcpy(data, offered_.c_str(), bytes);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) != nullptr) return;  // the clipboard owns it now
  }
  GlobalFree(memory);
}

void Win32FocusedProgram::readWhenClosed() {
  if (!read_) return;
  // The program that pasted still holds the clipboard: giving it back now would find it open.
  if (GetOpenClipboardWindow() != nullptr && ++closedPolls_ < kMostClosedPolls &&
      SetTimer(window_.get(), kClosedTimer, kClosedPollMs, nullptr) != 0) {
    return;
  }
  const std::function<void()> read = std::exchange(read_, nullptr);
  read();
}

bool Win32FocusedProgram::keysHeld() {
  for (WORD key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN}) {
    if (Down(key)) return true;
  }
  return false;
}

void Win32FocusedProgram::releaseHeldKeys() {
  std::vector<INPUT> inputs;
  if (Down(VK_LWIN) || Down(VK_RWIN) || Down(VK_MENU)) {
    inputs.push_back(Key(kHarmlessKey, false));
    inputs.push_back(Key(kHarmlessKey, true));
  }
  for (WORD key : kModifiers) {
    if (Down(key)) inputs.push_back(Key(key, true));
  }
  // Not sent: the copy key that follows is then read with them, and copies nothing.
  if (!inputs.empty()) Send(inputs);
}

void Win32FocusedProgram::sendCopyKey() {
  if (RunsAboveThisProgram(GetForegroundWindow())) throw Failure(std::u16string(texts::kFocusedProgramAbove));
  SendOrThrow(Chord({VK_CONTROL, VK_INSERT}));
}

void Win32FocusedProgram::sendPasteKey() {
  pasteProcess_ = ProcessOf(GetForegroundWindow());
  SendOrThrow(Chord({VK_SHIFT, VK_INSERT}));
}

void Win32FocusedProgram::offer(std::u16string_view text, std::function<void()> read) {
  withdraw();
  pasteProcess_ = 0;
  try {
    const OpenClipboardScope open(window_.get(), kOfferOpenTries);
    if (!EmptyClipboard()) ThrowLastError();
    // After EmptyClipboard, which tells this window that what it offered before is gone.
    offered_ = Wide(text);
    // Rendered when a program asks for it: WM_RENDERFORMAT.
    SetClipboardData(CF_UNICODETEXT, nullptr);
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) ThrowLastError();
    MarkNotForHistory();
  } catch (const Failure& failure) {
    throw Failure(std::u16string(texts::kOfferRefused) + failure.description());
  }
  read_ = std::move(read);
}

void Win32FocusedProgram::withdraw() {
  read_ = nullptr;
  KillTimer(window_.get(), kClosedTimer);
}

}  // namespace zumaro::win32
