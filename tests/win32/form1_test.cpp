#include "window/win32/form1.h"

#include <gtest/gtest.h>

#include "window/fakes.h"
#include "window/placement.h"
#include "window/win32/registry_store.h"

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

bool QuitPosted() {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

// A start that fails destroys the window too: a quit posted then would close the box that tells
// the user why at once.
TEST(Win32Form1, EndsTheProgramOnlyWhenTheUserClosesTheWindow) {
  testing::FakeStore store;
  QuitPosted();
  { Form1 form(GetModuleHandleW(nullptr), store); }
  EXPECT_FALSE(QuitPosted()) << "a window destroyed unasked ended the program";

  Form1 form(GetModuleHandleW(nullptr), store);
  SendMessageW(form.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form.hwnd(), nullptr) << "the window closed, but form1 still names it";
  EXPECT_TRUE(QuitPosted()) << "closing the window did not end the program";
  EXPECT_EQ(store.values.count("TOP"), 1u) << "the placement was not saved";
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
