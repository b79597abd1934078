// Zumaro.exe's entries, in process: the requests a later start sends the running window, and the
// global hotkey on the window. Its command line is read by the table both programs share
// (tests/window/command_line_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "window/fakes.h"
#include "window/win32/form1.h"
#include "window/win32/hot_key.h"
#include "window/win32/instance_request.h"

namespace zumaro::win32 {
namespace {

struct DataCase {
  const char* name;
  ULONG_PTR mark;
  std::string bytes;
  std::optional<Request> request;
};

void PrintTo(const DataCase& row, std::ostream* out) { *out << row.name; }

class RequestTest : public ::testing::TestWithParam<DataCase> {};

TEST_P(RequestTest, TakesOnlyAKnownWordWithItsMark) {
  const DataCase& row = GetParam();
  std::string bytes = row.bytes;
  COPYDATASTRUCT data{.dwData = row.mark, .cbData = static_cast<DWORD>(bytes.size()), .lpData = bytes.data()};
  EXPECT_EQ(ReadRequest(&data), row.request);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestTest,
                         ::testing::Values(DataCase{"Kill", kRequestMark, "kill", Request(RequestKind::Kill)},
                                           DataCase{"Show", kRequestMark, "show", Request(RequestKind::Show)},
                                           DataCase{"OtherMark", kRequestMark + 1, "kill", std::nullopt},
                                           DataCase{"NoMark", 0, "kill", std::nullopt},
                                           DataCase{"UnknownWord", kRequestMark, "tuer", std::nullopt},
                                           DataCase{"OtherCase", kRequestMark, "KILL", std::nullopt},
                                           DataCase{"WithItsEnd", kRequestMark, std::string("kill\0", 5), std::nullopt},
                                           DataCase{"Shorter", kRequestMark, "kil", std::nullopt},
                                           DataCase{"Longer", kRequestMark, "killkill", std::nullopt},
                                           DataCase{"Empty", kRequestMark, "", std::nullopt},
                                           DataCase{"Large", kRequestMark, std::string(1 << 20, 'k'), std::nullopt}),
                         [](const ::testing::TestParamInfo<DataCase>& info) { return std::string(info.param.name); });

TEST(RequestTest, NothingToReadIsNoRequest) {
  EXPECT_EQ(ReadRequest(nullptr), std::nullopt);
  COPYDATASTRUCT data{.dwData = kRequestMark, .cbData = 4, .lpData = nullptr};
  EXPECT_EQ(ReadRequest(&data), std::nullopt);
}

class Form1EntriesTest : public ::testing::Test {
 protected:
  testing::FakeStore store;
  Form1 form{GetModuleHandleW(nullptr), store};
};

TEST_F(Form1EntriesTest, TheWindowAnswersOnlyTheRequestsItKnows) {
  EXPECT_TRUE(SendRequest(form.hwnd(), Request(RequestKind::Show)));
  char word[] = "tuer";
  COPYDATASTRUCT unknown{.dwData = kRequestMark, .cbData = 4, .lpData = word};
  EXPECT_EQ(SendMessageW(form.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&unknown)), FALSE);
}

TEST_F(Form1EntriesTest, TheHotkeyIsTheWindowsUntilItGoes) {
  const std::optional<HotKey> hotKey =
      ToHotKey(ShortcutKey{.modifiers = kMetaModifier | kShiftModifier, .keysym = 'k'});
  ASSERT_TRUE(hotKey.has_value());
  EXPECT_EQ(form.takeHotKey(RequestKind::Kill, hotKey->modifiers, hotKey->virtualKey),
            static_cast<DWORD>(ERROR_SUCCESS));
  {
    Form1 second(GetModuleHandleW(nullptr), store);
    EXPECT_EQ(second.takeHotKey(RequestKind::Kill, hotKey->modifiers, hotKey->virtualKey),
              static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  }
  DestroyWindow(form.hwnd());
  Form1 next(GetModuleHandleW(nullptr), store);
  EXPECT_EQ(next.takeHotKey(RequestKind::Kill, hotKey->modifiers, hotKey->virtualKey),
            static_cast<DWORD>(ERROR_SUCCESS))
      << "the window went, but its hotkey stayed taken";
}

struct KeyCase {
  const char* name;
  ShortcutKey key;
  std::optional<UINT> modifiers;
  UINT virtualKey;
};

void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }

class HotKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HotKeyTest, IsTheKeyOfTheLayoutWithItsModifiers) {
  const KeyCase& row = GetParam();
  const std::optional<HotKey> hotKey = ToHotKey(row.key);
  ASSERT_EQ(hotKey.has_value(), row.modifiers.has_value());
  if (!hotKey) return;
  EXPECT_EQ(hotKey->modifiers, *row.modifiers);
  EXPECT_EQ(hotKey->virtualKey, row.virtualKey);
}

constexpr UINT kNoRepeat = 0x4000;  // MOD_NOREPEAT

INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeyTest,
    ::testing::Values(
        KeyCase{"WinShiftK", {kMetaModifier | kShiftModifier, 'k'}, MOD_WIN | MOD_SHIFT | kNoRepeat, 'K'},
        KeyCase{"CtrlShiftDigit", {kControlModifier | kShiftModifier, '7'}, MOD_CONTROL | MOD_SHIFT | kNoRepeat, '7'},
        KeyCase{"AltF12", {kAltModifier, keysyms::kF1 + 11}, MOD_ALT | kNoRepeat, VK_F12},
        KeyCase{"NamedKey", {kMetaModifier, keysyms::kPageDown}, MOD_WIN | kNoRepeat, VK_NEXT},
        KeyCase{"NoF25OnWindows", {kMetaModifier, keysyms::kF1 + 24}, std::nullopt, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zumaro::win32
