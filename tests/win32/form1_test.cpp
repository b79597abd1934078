#include "window/win32/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contract/form_contract.h"
#include "window/fakes.h"
#include "window/placement.h"
#include "window/win32/registry_store.h"
#include "window/win32/win32_text.h"

namespace zumaro::win32 {
namespace {

using zumaro::testing::FormLook;
using zumaro::testing::MenuEntry;

PixelRect FromRect(const RECT& rect) {
  return {.left = rect.left, .top = rect.top, .width = rect.right - rect.left, .height = rect.bottom - rect.top};
}

// A menu as the user reads it: each item's caption, and the key shown after its tab.
std::vector<MenuEntry> Entries(HMENU menu) {
  std::vector<MenuEntry> entries;
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    wchar_t text[64] = L"";
    GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
    const std::wstring whole = text;
    const std::size_t tab = whole.find(L'\t');
    MenuEntry entry{.caption = FromWide(whole.substr(0, tab)),
                    .shortcut = tab == std::wstring::npos ? u"" : FromWide(whole.substr(tab + 1)),
                    .items = {}};
    if (const HMENU items = GetSubMenu(menu, position)) entry.items = Entries(items);
    entries.push_back(std::move(entry));
  }
  return entries;
}

class Win32Harness {
 public:
  Form& form() { return form_; }
  FormFrame& frame() { return form_; }

  FormLook look() {
    wchar_t caption[64] = L"";
    GetWindowTextW(form_.hwnd(), caption, 64);
    wchar_t text1Class[16] = L"";
    GetClassNameW(form_.text1Handle(), text1Class, 16);
    const LONG_PTR style = GetWindowLongPtrW(form_.hwnd(), GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(form_.hwnd(), GWL_EXSTYLE);
    const LONG_PTR text1Style = GetWindowLongPtrW(form_.text1Handle(), GWL_STYLE);
    return {.caption = FromWide(caption),
            .toolWindow = (exStyle & WS_EX_TOOLWINDOW) != 0,
            .sizable = (style & WS_THICKFRAME) != 0,
            .staysOnTop = (exStyle & WS_EX_TOPMOST) != 0,
            .minimizeOrMaximize = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0,
            .text1MultiLine = std::wstring(text1Class) == L"Edit" && (text1Style & ES_MULTILINE) != 0,
            .text1VerticalScrollBarOnly = (text1Style & WS_VSCROLL) != 0 && (text1Style & WS_HSCROLL) == 0};
  }
  std::vector<MenuEntry> menuBar() { return Entries(GetMenu(form_.hwnd())); }
  void type(std::u16string_view text) {
    SendMessageW(form_.text1Handle(), EM_SETSEL, static_cast<WPARAM>(-1), -1);
    for (const char16_t unit : text) SendMessageW(form_.text1Handle(), WM_CHAR, unit, 0);
  }
  PixelRect text1Rect() {
    RECT rect{};
    GetWindowRect(form_.text1Handle(), &rect);
    MapWindowPoints(nullptr, form_.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return FromRect(rect);
  }
  PixelRect clientRect() {
    RECT rect{};
    GetClientRect(form_.hwnd(), &rect);
    return FromRect(rect);
  }

  Form1& form1() { return form_; }

 private:
  zumaro::testing::FakeStore store_;
  Form1 form_{GetModuleHandleW(nullptr), store_};
};

}  // namespace
}  // namespace zumaro::win32

namespace zumaro::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, FormContract, win32::Win32Harness);
}  // namespace zumaro::testing

namespace zumaro::win32 {
namespace {

// What the suite does not see: the text box itself.
TEST(Win32Form1, Text1HoldsALongTextWhole) {
  Win32Harness harness;
  const std::u16string longText(200000, u'é');
  harness.form().setText1(longText);
  EXPECT_EQ(GetWindowTextLengthW(harness.form1().text1Handle()), 200000) << "the text box stops at its limit";
}

// Resizing the window reaches Text1 by itself, with the form's margins, inside the client area.
TEST(Win32Form1, Text1FollowsTheWindowsSize) {
  Win32Harness harness;
  for (const PixelRect outer : {PixelRect{10, 20, 300, 200}, PixelRect{10, 20, 500, 420}}) {
    harness.frame().setOuterRect(outer);
    const PixelRect margins = Text1Rect(outer, harness.frame().dotsPerInch());
    const PixelRect client = harness.clientRect();
    EXPECT_EQ(harness.text1Rect(), (PixelRect{.left = 0,
                                              .top = 0,
                                              .width = std::min(margins.width, client.width),
                                              .height = std::min(margins.height, client.height)}));
    EXPECT_EQ(harness.frame().outerRect(), outer);
  }
}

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
