// The system's clipboard alone, without Zumaro: one program copies texts in a row, another one
// watches as Zumaro does (a clipboard format listener, the sequence number at a timer's pace, a
// read of each change), and tells what it saw of each copy. A copy that is made but never seen,
// a change without its notice, or a clipboard held by a third program shows here whatever
// Zumaro does.
// Usage: clipboard_probe [--deaf] [COPIES]  (30 by default; prints what it saw, status 1 when any
//                                            copy was lost or could not be made; with --deaf, the
//                                            copying program answers no message sent to it)
//        clipboard_probe --copy|--copy-deaf COPIES  (the copying side, started by the other)
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include "win32/driving.h"
#include "win32/probe_checks.h"

namespace {

using namespace zumaro::win32::testing;
using zumaro::probe::Utf8;

std::wstring CopyText(int copy) { return L"copie " + std::to_wstring(copy); }

// Waits `ms`; an answering program answers meanwhile the messages other programs send its
// windows, as drive_zumaro does, a deaf one does not, as a program busy with something else.
void Wait(int ms, bool answering) {
  if (answering) {
    Pause(ms);
  } else {
    Sleep(ms);
  }
}

// Copies `copies` texts 300 ms apart; each copy that cannot be made within 5 s is told, with the
// program that held the clipboard.
int Copy(int copies, bool answering) {
  const HWND self = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  int failed = 0;
  for (int copy = 1; copy <= copies; ++copy) {
    Wait(300, answering);
    bool open = false;
    for (int waited = 0; !(open = OpenClipboard(self) != FALSE) && waited < 5000; waited += 10) Wait(10, answering);
    if (!open) {
      std::printf("copy %d not made: the clipboard is held by %s\n", copy, ClipboardHolder().c_str());
      ++failed;
      continue;
    }
    WriteText(CopyText(copy));
    CloseClipboard();
    std::printf("copy %d made at sequence %lu\n", copy, GetClipboardSequenceNumber());
    std::fflush(stdout);
  }
  return failed;
}

struct Watch {
  HWND window = nullptr;
  DWORD lastSequence = 0;
  int notices = 0;
  int reads = 0;
  // The sequence number each text was first read at.
  std::map<std::wstring, DWORD> seen;
  // The sequence numbers the timer found moved with no notice since the last look.
  int movedWithoutNotice = 0;
  bool noticeSinceLook = false;
  // The openings that took more than 200 ms.
  int slowOpens = 0;
};

Watch watch;

void Look() {
  const DWORD sequence = GetClipboardSequenceNumber();
  if (sequence == watch.lastSequence) return;
  if (!watch.noticeSinceLook) ++watch.movedWithoutNotice;
  watch.noticeSinceLook = false;
  const DWORD asked = GetTickCount();
  const BOOL open = OpenClipboard(watch.window);
  // Wine asks its X11 clipboard manager first, and waits up to 5 s for its answer.
  if (GetTickCount() - asked > 200) {
    ++watch.slowOpens;
    std::printf("opening the clipboard took %lu ms\n", GetTickCount() - asked);
  }
  if (!open) {
    std::printf("sequence %lu: the clipboard is held by %s\n", sequence, ClipboardHolder().c_str());
    return;  // Looked at again at the next tick.
  }
  watch.lastSequence = sequence;
  ++watch.reads;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const std::wstring text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
    watch.seen.emplace(text, sequence);
    std::printf("read at sequence %lu: %s\n", sequence, Utf8(text).c_str());
  } else {
    std::printf("read at sequence %lu: no text\n", sequence);
  }
  CloseClipboard();
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLIPBOARDUPDATE) {
    ++watch.notices;
    std::printf("notice at sequence %lu\n", GetClipboardSequenceNumber());
    watch.noticeSinceLook = true;
    Look();
    return 0;
  }
  if (message == WM_TIMER) {
    Look();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int WatchCopies(int copies, bool answering) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ClipboardProbe";
  RegisterClassW(&windowClass);
  watch.window =
      CreateWindowExW(0, L"ClipboardProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  AddClipboardFormatListener(watch.window);
  SetTimer(watch.window, 1, 100, nullptr);
  watch.lastSequence = GetClipboardSequenceNumber();

  PROCESS_INFORMATION copier{};
  if (!StartProgram(ThisProgram(), (answering ? L"--copy " : L"--copy-deaf ") + std::to_wstring(copies), copier)) {
    std::printf("the copying program does not start\n");
    return 2;
  }
  // Until the copier has ended, and a second more for the last change to come.
  DWORD endedAt = 0;
  for (;;) {
    if (endedAt == 0 && WaitForSingleObject(copier.hProcess, 0) == WAIT_OBJECT_0) endedAt = GetTickCount();
    if (endedAt != 0 && GetTickCount() - endedAt > 1000) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  DWORD notMade = 0;
  GetExitCodeProcess(copier.hProcess, &notMade);
  CloseHandle(copier.hProcess);

  int lost = 0;
  for (int copy = 1; copy <= copies; ++copy) {
    if (watch.seen.count(CopyText(copy)) == 0) {
      std::printf("copy %d was never seen\n", copy);
      ++lost;
    }
  }
  std::printf(
      "%d copies: %lu not made, %d never seen; %d notices, %d reads, %d changes found with no notice, %d openings "
      "slower than 200 ms\n",
      copies, notMade, lost, watch.notices, watch.reads, watch.movedWithoutNotice, watch.slowOpens);
  return lost == 0 && notMade == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring first = argc > 1 ? argv[1] : L"";
  if (argc > 2 && (first == L"--copy" || first == L"--copy-deaf")) return Copy(_wtoi(argv[2]), first == L"--copy");
  const bool deaf = first == L"--deaf";
  return WatchCopies(argc > 1 + deaf ? _wtoi(argv[1 + deaf]) : 30, !deaf);
}
