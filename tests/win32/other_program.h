#pragma once

// Another program's side of the Windows clipboard, for the tests of the adapter: a thread of its
// own, with a window of its own, that copies or pastes; and this thread's event loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "win32/driving.h"

namespace zumaro::win32::testing {

// Delivers this thread's messages, as the window's event loop does, until `done` holds or `ms`
// have passed; returns whether it held.
inline bool Pump(const std::function<bool()>& done, DWORD ms = 5000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

// Runs `step` on a thread of its own, as another program would, and waits for it answering the
// messages sent to this thread's windows meanwhile: the system sends the clipboard's owner
// WM_DESTROYCLIPBOARD when another program empties it, and waits for the answer.
inline void AsAnotherProgram(const std::function<void()>& step) {
  std::atomic<bool> ended{false};
  std::thread other([&] {
    step();
    ended = true;
  });
  while (!ended) {
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_SENDMESSAGE, 0);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  other.join();
}

// A message-only window of the thread that makes it, for another program's side of the clipboard.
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

inline Offer UnicodeText(std::u16string_view text) {
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  bytes.append(sizeof(char16_t), '\0');
  return {CF_UNICODETEXT, bytes};
}

inline Offer Registered(const wchar_t* name, std::string bytes) {
  return {RegisterClipboardFormatW(name), std::move(bytes)};
}

inline Offer Dword(const wchar_t* name, DWORD value) {
  return Registered(name, std::string(reinterpret_cast<const char*>(&value), sizeof(value)));
}

inline Offer Picture(int width = 1, int height = 1) { return {CF_DIB, DibBytes(width, height)}; }

// Another program copies `handles`, all made at once, from a thread and a window of its own.
// Returns, for each, whether the clipboard took it: one it did not take stays the caller's.
inline std::vector<bool> CopyHandles(const std::vector<std::pair<UINT, HANDLE>>& handles) {
  std::vector<bool> taken(handles.size(), false);
  AsAnotherProgram([&] {
    const OtherWindow other;
    bool open = false;
    for (int tries = 0; tries < 100 && !(open = OpenClipboard(other.get()) != FALSE); ++tries) Sleep(20);
    if (!open) return;
    if (EmptyClipboard()) {
      for (std::size_t i = 0; i < handles.size(); ++i) {
        taken[i] = SetClipboardData(handles[i].first, handles[i].second) != nullptr;
      }
    }
    CloseClipboard();
  });
  return taken;
}

// Another program copies `offers`, each in global memory.
inline void Copy(const std::vector<Offer>& offers) {
  std::vector<std::pair<UINT, HANDLE>> handles;
  for (const Offer& offer : offers) {
    const HGLOBAL memory = InGlobalMemory(offer.bytes);
    ASSERT_NE(memory, nullptr);
    handles.emplace_back(offer.format, memory);
  }
  const std::vector<bool> taken = CopyHandles(handles);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    if (!taken[i]) {
      GlobalFree(handles[i].second);
      ADD_FAILURE() << "the other program could not copy format " << handles[i].first;
    }
  }
}

// What another program pastes of `format`: the bytes of its global memory, as a thread with a
// window of its own reads them; nothing when the clipboard does not give it.
inline std::optional<std::string> Paste(UINT format) {
  std::optional<std::string> pasted;
  AsAnotherProgram([&] {
    const OtherWindow other;
    bool open = false;
    for (int tries = 0; tries < 100 && !(open = OpenClipboard(other.get()) != FALSE); ++tries) Sleep(20);
    if (!open) return;
    if (const HANDLE data = GetClipboardData(format)) {
      if (const void* bytes = GlobalLock(data)) {
        pasted.emplace(static_cast<const char*>(bytes), GlobalSize(data));
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  });
  return pasted;
}

// Another program that copies `atOnce` and announces `late`, which it renders only when asked,
// and then only once released: a read meanwhile keeps the clipboard open, waiting.
class LateOwner {
 public:
  explicit LateOwner(Offer late, std::vector<Offer> atOnce = {})
      : late_(std::move(late)),
        atOnce_(std::move(atOnce)),
        release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_([this] { run(); }) {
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
    if (self != nullptr && message == WM_RENDERFORMAT && wParam == self->late_.format) {
      self->asked_ = true;
      WaitForSingleObject(self->release_, INFINITE);
      const HGLOBAL memory = InGlobalMemory(self->late_.bytes);
      if (memory != nullptr && SetClipboardData(self->late_.format, memory) == nullptr) GlobalFree(memory);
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
      for (const Offer& offer : atOnce_) {
        const HGLOBAL memory = InGlobalMemory(offer.bytes);
        if (memory != nullptr && SetClipboardData(offer.format, memory) == nullptr) GlobalFree(memory);
      }
      SetClipboardData(late_.format, nullptr);
      CloseClipboard();
    }
    announced_ = true;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
  }

  Offer late_;
  std::vector<Offer> atOnce_;
  HANDLE release_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<bool> announced_{false};
  std::atomic<bool> asked_{false};
  std::thread thread_;
};

}  // namespace zumaro::win32::testing
