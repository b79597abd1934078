#include "window/win32/form1.h"

#include <gtest/gtest.h>

#include "window/failure.h"
#include "window/fakes.h"
#include "window/placement.h"
#include "window/win32/registry_store.h"
#include "window/win32/win32_clipboard.h"

namespace zumaro::win32 {
namespace {

std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[64] = L"";
  GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
  return text;
}

class Win32Form1Test : public ::testing::Test {
 protected:
  testing::FakeStore store;
  Form1 form{GetModuleHandleW(nullptr), store};
};

TEST_F(Win32Form1Test, IsASizableToolWindowWithItsCaption) {
  wchar_t caption[64];
  GetWindowTextW(form.hwnd(), caption, 64);
  EXPECT_STREQ(caption, L"Zumaro 100 Pelmira 2002");
  const LONG_PTR style = GetWindowLongPtrW(form.hwnd(), GWL_STYLE);
  EXPECT_TRUE(GetWindowLongPtrW(form.hwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

TEST_F(Win32Form1Test, HasTheMenuAndSwitchesTheCommandCaption) {
  const HMENU menu = GetMenu(form.hwnd());
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(MenuText(menu, 0), L"&Kill");
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
  EXPECT_EQ(MenuText(menu, 1), L"&?");
  const HMENU aide = GetSubMenu(menu, 1);
  ASSERT_EQ(GetMenuItemCount(aide), 3);
  EXPECT_EQ(MenuText(aide, 0), L"&Manuel\tF1");
  EXPECT_EQ(GetMenuState(aide, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(MenuText(aide, 2), L"&A propos");

  form.setCommandCaption(u"Un&Kill");
  EXPECT_EQ(MenuText(menu, 0), L"Un&Kill");
}

TEST_F(Win32Form1Test, Text1IsAMultiLineBoxWithAVerticalScrollBar) {
  wchar_t className[16];
  GetClassNameW(form.text1Handle(), className, 16);
  EXPECT_STREQ(className, L"Edit");
  const LONG_PTR style = GetWindowLongPtrW(form.text1Handle(), GWL_STYLE);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_HSCROLL);
}

TEST_F(Win32Form1Test, Text1GivesBackExactlyWhatItWasGiven) {
  for (const std::u16string text : {u"a\nb", u"a\r\nb\r\n", u"\n\nÉlève\r", u"Ελληνικά 日本語 €"}) {
    form.setText1(text);
    EXPECT_EQ(form.text1(), text);
  }
  const std::u16string longText(200000, u'é');
  form.setText1(longText);
  EXPECT_EQ(form.text1(), longText);
  EXPECT_EQ(GetWindowTextLengthW(form.text1Handle()), 200000);
}

TEST_F(Win32Form1Test, Text1GivesBackWhatTheUserTyped) {
  form.setText1(u"copié");
  SetWindowTextW(form.text1Handle(), L"tapé\r\nici");
  SendMessageW(form.text1Handle(), EM_SETMODIFY, TRUE, 0);
  EXPECT_EQ(form.text1(), u"tapé\r\nici");
}

TEST_F(Win32Form1Test, Text1TakesNoTypingWhileReadOnly) {
  form.setText1(u"part");
  const auto type = [&] { SendMessageW(form.text1Handle(), WM_CHAR, L'x', 0); };
  form.setText1ReadOnly(true);
  type();
  EXPECT_EQ(form.text1(), u"part");
  form.setText1ReadOnly(false);
  type();
  EXPECT_NE(form.text1(), u"part");
}

TEST_F(Win32Form1Test, Text1FollowsTheWindowsSize) {
  form.setOuterRect({10, 20, 300, 200});
  RECT text1{};
  GetWindowRect(form.text1Handle(), &text1);
  const PixelRect expected = Text1Rect({10, 20, 300, 200}, form.dotsPerInch());
  EXPECT_EQ(text1.right - text1.left, expected.width);
  EXPECT_EQ(text1.bottom - text1.top, expected.height);
  EXPECT_EQ(form.outerRect(), (PixelRect{10, 20, 300, 200}));
}

TEST_F(Win32Form1Test, KnowsTheExecutablesDate) { EXPECT_TRUE(form.executableDate().has_value()); }

// What `read` gives once the clipboard's reading thread has brought the text.
template <typename Read>
auto OnceRead(Read read) {
  for (int tries = 0;; ++tries) {
    try {
      return read();
    } catch (const ClipboardPending&) {
      if (tries == 50) throw;
    }
  }
}

std::u16string TextOnceRead(Win32Clipboard& clipboard) {
  return OnceRead([&] { return clipboard.text(); });
}

TEST(Win32Clipboard, KeepsTextOutsideTheAnsiCodePage) {
  Win32Clipboard clipboard(nullptr);
  clipboard.replaceText(u"Ελληνικά € Œuvre 日本語");
  EXPECT_EQ(TextOnceRead(clipboard), u"Ελληνικά € Œuvre 日本語");
  EXPECT_TRUE(clipboard.hasText());
  clipboard.replaceText(u"");
  EXPECT_EQ(TextOnceRead(clipboard), u"");
}

TEST(Win32Clipboard, HoldsWhatItWroteUntilAnotherProgramWritesSomethingElse) {
  const auto window = [] {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  };
  Win32Clipboard clipboard(window());
  Win32Clipboard other(window());
  clipboard.replaceText(u"Noël");
  EXPECT_TRUE(OnceRead([&] { return clipboard.holds(u"Noël"); }));
  EXPECT_FALSE(OnceRead([&] { return clipboard.holds(u"Noel"); }));
  other.replaceText(u"Noël");
  EXPECT_TRUE(OnceRead([&] { return clipboard.holds(u"Noël"); }));
  other.replaceText(u"Noel");
  EXPECT_FALSE(OnceRead([&] { return clipboard.holds(u"Noël"); }));
}

TEST(Win32Clipboard, ReportsAClipboardHeldOpenAndLeavesItAlone) {
  const HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  Win32Clipboard clipboard(nullptr);
  clipboard.replaceText(u"original");
  ASSERT_TRUE(OpenClipboard(other));
  try {
    clipboard.replaceText(u"nouveau");
    ADD_FAILURE() << "a held clipboard was written";
  } catch (const Failure& failure) {
    EXPECT_FALSE(failure.description().empty());
  }
  CloseClipboard();
  DestroyWindow(other);
  EXPECT_EQ(TextOnceRead(clipboard), u"original");
}

TEST(RegistryStore, KeepsValuesAsText) {
  RegistryStore store;
  store.write("TOP", "1545");
  EXPECT_EQ(store.read("TOP"), "1545");
  EXPECT_EQ(store.read("ABSENT"), std::nullopt);
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\PELMIRA");
}

}  // namespace
}  // namespace zumaro::win32
