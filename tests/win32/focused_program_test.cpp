#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "win32/other_program.h"
#include "window/win32/notice_window.h"
#include "window/win32/win32_focused_program.h"

namespace zumaro::win32 {
namespace {

using namespace zumaro::win32::testing;

// A key as the focused window receives it.
struct SeenKey {
  WPARAM key;
  bool up;
  bool marked;  // dwExtraInfo says it is Zumaro's
  bool operator==(const SeenKey&) const = default;
};

void PrintTo(const SeenKey& key, std::ostream* out) {
  *out << "{0x" << std::hex << key.key << std::dec << (key.up ? " up" : " down") << (key.marked ? " marked" : "")
       << "}";
}

std::vector<SeenKey> seen;

LRESULT CALLBACK RecordKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      seen.push_back({wParam, message == WM_KEYUP || message == WM_SYSKEYUP,
                      static_cast<ULONG_PTR>(GetMessageExtraInfo()) == Win32FocusedProgram::kKeyMark});
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The program that has the focus: a window of this thread that notes every key it receives.
class FocusedProgramTest : public ::testing::Test {
 protected:
  FocusedProgramTest() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordKeys;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZumaroTestKeys";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, L"ZumaroTestKeys", L"touches", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Pump([&] {
      SetForegroundWindow(window_);
      SetFocus(window_);
      return GetForegroundWindow() == window_ && GetFocus() == window_;
    });
    // Under Wine the X server's word on the keys comes with the focus, and would undo the keys
    // a test presses meanwhile.
    Pump([] { return false; }, 500);
    seen.clear();
  }
  ~FocusedProgramTest() override { DestroyWindow(window_); }

  std::vector<SeenKey> keysSeen(std::size_t count) {
    Pump([&] { return seen.size() >= count; }, 3000);
    Pump([] { return false; }, 100);  // and no more
    return std::exchange(seen, {});
  }

  HWND window_;
  Win32FocusedProgram program{GetModuleHandleW(nullptr)};
};

void Press(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool Down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

TEST_F(FocusedProgramTest, CopiesWithCtrlInsertAndPastesWithShiftInsertMarkedAsZumaros) {
  program.sendCopyKey();
  EXPECT_EQ(
      keysSeen(4),
      (std::vector<SeenKey>{
          {VK_CONTROL, false, true}, {VK_INSERT, false, true}, {VK_INSERT, true, true}, {VK_CONTROL, true, true}}));
  program.sendPasteKey();
  EXPECT_EQ(keysSeen(4),
            (std::vector<SeenKey>{
                {VK_SHIFT, false, true}, {VK_INSERT, false, true}, {VK_INSERT, true, true}, {VK_SHIFT, true, true}}));
  EXPECT_FALSE(Down(VK_CONTROL) || Down(VK_SHIFT) || Down(VK_INSERT));
}

// The keys of the shortcut still held are let go; a Windows key or Alt behind a key that does
// nothing, so that its release opens neither the Start menu nor a menu bar.
TEST_F(FocusedProgramTest, ReleasesTheKeysStillHeldBehindAHarmlessKey) {
  struct Case {
    const char* what;
    std::initializer_list<WORD> held;
    bool harmlessFirst;
  };
  for (const Case& c : {Case{"Alt", {VK_MENU}, true}, Case{"Win and Ctrl", {VK_LWIN, VK_CONTROL}, true},
                        Case{"Win", {VK_LWIN}, true}, Case{"Ctrl and Shift", {VK_CONTROL, VK_SHIFT}, false}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(program.keysHeld());
    Press(c.held);
    const std::vector<SeenKey> pressed = keysSeen(c.held.size());
    EXPECT_TRUE(program.keysHeld()) << pressed.size() << " keys seen";

    program.releaseHeldKeys();

    const std::vector<SeenKey> keys = keysSeen(c.held.size() + (c.harmlessFirst ? 2 : 0));
    EXPECT_FALSE(program.keysHeld());
    ASSERT_EQ(keys.size(), c.held.size() + (c.harmlessFirst ? 2 : 0));
    for (const SeenKey& key : keys) EXPECT_TRUE(key.marked);
    if (c.harmlessFirst) {
      EXPECT_FALSE(keys[0].up);
      EXPECT_TRUE(keys[1].up);
      EXPECT_EQ(keys[0].key, keys[1].key);
      EXPECT_EQ(MapVirtualKeyW(static_cast<UINT>(keys[0].key), MAPVK_VK_TO_CHAR), 0u) << "a key that types";
    }
    for (std::size_t i = c.harmlessFirst ? 2 : 0; i < keys.size(); ++i) EXPECT_TRUE(keys[i].up);
  }
}

// The offered text is made only when a program pastes it, and that read is told once, from the
// event loop.
TEST_F(FocusedProgramTest, TellsOfTheReadOnceFromTheEventLoop) {
  Copy({UnicodeText(u"avant")});
  int reads = 0;
  program.offer(u"Eleve a Noel \U0001F600", [&] { ++reads; });
  Pump([] { return false; }, 200);
  EXPECT_EQ(reads, 0) << "told before any program read it";
  EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing")))
      << "clipboard histories would keep the converted text";

  EXPECT_EQ(Paste(CF_UNICODETEXT).value_or("").substr(0, 32), UnicodeText(u"Eleve a Noel \U0001F600").bytes);
  EXPECT_EQ(reads, 0) << "told from inside the program's read";
  EXPECT_TRUE(Pump([&] { return reads > 0; }, 2000));
  Paste(CF_UNICODETEXT);
  Pump([] { return false; }, 200);
  EXPECT_EQ(reads, 1);

  // Withdrawn, the text is still given, and nothing told.
  program.offer(u"retiré", [&] { ++reads; });
  program.withdraw();
  EXPECT_EQ(Paste(CF_UNICODETEXT).value_or("").substr(0, 14), UnicodeText(u"retiré").bytes);
  Pump([] { return false; }, 200);
  EXPECT_EQ(reads, 1);
}

TEST_F(FocusedProgramTest, TellsInANoticeThatLeavesTheFocusWhereItIs) {
  program.tell(u"Rien n'a été remplacé.");
  const HWND notice = FindWindowW(NoticeWindow::kWindowClass, nullptr);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(IsWindowVisible(notice));
  wchar_t text[64] = L"";
  GetWindowTextW(notice, text, 64);
  EXPECT_STREQ(text, L"Rien n'a été remplacé.");
  EXPECT_NE(GetWindowLongPtrW(notice, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  Pump([] { return false; }, 300);
  EXPECT_EQ(GetForegroundWindow(), window_);
  EXPECT_EQ(GetFocus(), window_);

  PostMessageW(notice, WM_LBUTTONDOWN, 0, 0);
  EXPECT_TRUE(Pump([&] { return !IsWindowVisible(notice); }, 1000)) << "a click does not take it away";
}

}  // namespace
}  // namespace zumaro::win32
