#include "window/win32/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "contract/form_contract.h"
#include "window/fakes.h"
#include "window/placement.h"
#include "window/win32/dpi.h"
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
                    .items = {},
                    .checked = (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED) != 0};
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
  zumaro::testing::FakeStore& store() { return store_; }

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
  for (const PixelRect outer : {PixelRect{.left = 10, .top = 20, .width = 300, .height = 200},
                                PixelRect{.left = 10, .top = 20, .width = 500, .height = 420}}) {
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

// The menu says what Kill will do next: a caption the system would not change is told in a box,
// from the event loop.
TEST(Win32Form1, ACaptionTheSystemWillNotChangeIsTold) {
  Win32Harness harness;
  Form1& form = harness.form1();
  MSG message;
  while (PeekMessageW(&message, form.hwnd(), Win32Scheduler::kPosted, Win32Scheduler::kPosted, PM_REMOVE)) {
  }
  form.setCommandCaption(u"Un&Kill");
  EXPECT_FALSE(PeekMessageW(&message, form.hwnd(), Win32Scheduler::kPosted, Win32Scheduler::kPosted, PM_REMOVE));
  const HMENU menu = GetMenu(form.hwnd());
  ASSERT_TRUE(SetMenu(form.hwnd(), nullptr));
  ASSERT_TRUE(DestroyMenu(menu));
  form.setCommandCaption(u"&Kill");
  EXPECT_TRUE(PeekMessageW(&message, form.hwnd(), Win32Scheduler::kPosted, Win32Scheduler::kPosted, PM_REMOVE))
      << "the failure was not told";
}

TEST(Win32Form1, TheAsciiItemTurnsTheOptionOnAndOff) {
  Win32Harness harness;
  Form1& form = harness.form1();
  for (const bool on : {true, false}) {
    SendMessageW(form.hwnd(), WM_COMMAND, kMnuASCII, 0);
    EXPECT_EQ((GetMenuState(GetMenu(form.hwnd()), kMnuASCII, MF_BYCOMMAND) & MF_CHECKED) != 0, on);
    EXPECT_EQ(harness.store().values["ASCII"], on ? "1" : "0");
  }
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

// The dpi the run set for the desktop (ZUMARO_TEST_DPI), or else the system's.
UINT DpiOfTheRun() {
  const char* set = std::getenv("ZUMARO_TEST_DPI");
  return set != nullptr ? static_cast<UINT>(std::atoi(set)) : SystemDpi();
}

LONG FontHeight(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font.lfHeight;
}

void ExpectText1InsideTheClientArea(Form1& form, double dpi) {
  RECT client{};
  GetClientRect(form.hwnd(), &client);
  RECT text1{};
  GetWindowRect(form.text1Handle(), &text1);
  MapWindowPoints(nullptr, form.hwnd(), reinterpret_cast<POINT*>(&text1), 2);
  const PixelRect margins = Text1Rect(form.outerRect(), dpi);
  EXPECT_EQ(FromRect(text1), (PixelRect{.left = 0,
                                        .top = 0,
                                        .width = std::min(margins.width, static_cast<int>(client.right)),
                                        .height = std::min(margins.height, static_cast<int>(client.bottom))}))
      << dpi << " dpi";
}

TEST(Win32Dpi, TheWindowTakesTheDpiOfItsMonitor) {
  const auto getDpiForWindow = reinterpret_cast<UINT(WINAPI*)(HWND)>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  ASSERT_NE(getDpiForWindow, nullptr);
  testing::FakeStore store;
  Form1 form(GetModuleHandleW(nullptr), store);
  EXPECT_EQ(getDpiForWindow(form.hwnd()), DpiOfTheRun());
  EXPECT_EQ(form.dotsPerInch(), DpiOfTheRun());
  EXPECT_EQ(Monitors().at(0).dotsPerInch, DpiOfTheRun());
}

// Twips are the same length at every scale: the stored placement gives the window's pixels at
// the dpi of its monitor, and closing stores what reopens it there to the pixel.
TEST(Win32Dpi, PlacesTheWindowFromStoredTwipsAtItsDpi) {
  const double dpi = DpiOfTheRun();
  for (const Placement stored : {Placement{}, Placement{.left = 855, .top = 1545, .width = 4800, .height = 3600},
                                 Placement{.left = 3333, .top = 2000, .width = 2222, .height = 7777}}) {
    testing::FakeStore store;
    store.values = {{"TOP", FormatTwips(stored.top)},
                    {"LEFT", FormatTwips(stored.left)},
                    {"WIDTH", FormatTwips(stored.width)},
                    {"HEIGHT", FormatTwips(stored.height)}};
    Form1 form(GetModuleHandleW(nullptr), store);
    form.show();
    const PixelRect placed = PixelsFromPlacement(stored, dpi);
    EXPECT_EQ(form.outerRect(), placed) << stored.width << " twips wide at " << dpi << " dpi";
    ExpectText1InsideTheClientArea(form, dpi);

    SendMessageW(form.hwnd(), WM_CLOSE, 0, 0);
    QuitPosted();
    const Placement saved{.left = *ParseTwips(store.values["LEFT"]),
                          .top = *ParseTwips(store.values["TOP"]),
                          .width = *ParseTwips(store.values["WIDTH"]),
                          .height = *ParseTwips(store.values["HEIGHT"])};
    EXPECT_EQ(PixelsFromPlacement(saved, dpi), placed) << "reopened elsewhere at " << dpi << " dpi";
  }
}

// Windows tells a window dragged onto a monitor of another scale where it suggests the window
// go; Wine has one scale for every monitor, so the test tells it as Windows would.
TEST(Win32Dpi, FollowsItsMonitorsScaleKeepingItsSizeInTwips) {
  testing::FakeStore store;
  // Above the narrowest window Wine allows at 144 dpi, whatever the window's own dpi.
  store.values = {{"TOP", "1500"}, {"LEFT", "1500"}, {"WIDTH", "3100"}, {"HEIGHT", "4321"}};
  Form1 form(GetModuleHandleW(nullptr), store);
  form.show();
  const UINT start = DpiOfTheRun();
  const PixelRect first = form.outerRect();
  const SizeTwips kept = SizeTwipsFromPixels(first, start);
  const LONG startFont = FontHeight(form.text1Handle());
  ASSERT_NE(startFont, 0);

  UINT now = start;
  for (int round = 0; round < 3; ++round) {
    for (const UINT dpi : {120u, 288u, 96u, 168u, 192u, 144u, start}) {
      const PixelRect outer = form.outerRect();
      RECT suggested{outer.left + 3, outer.top + 1, 0, 0};
      suggested.right = suggested.left + MulDiv(outer.width, static_cast<int>(dpi), static_cast<int>(now));
      suggested.bottom = suggested.top + MulDiv(outer.height, static_cast<int>(dpi), static_cast<int>(now));
      SIZE scaled{suggested.right - suggested.left, suggested.bottom - suggested.top};
      EXPECT_TRUE(SendMessageW(form.hwnd(), kWmGetDpiScaledSize, dpi, reinterpret_cast<LPARAM>(&scaled)));
      EXPECT_EQ(scaled.cx, PixelsFromTwips(kept.width, dpi));
      EXPECT_EQ(scaled.cy, PixelsFromTwips(kept.height, dpi));
      SendMessageW(form.hwnd(), kWmDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
      EXPECT_EQ(form.outerRect(), (PixelRect{.left = suggested.left,
                                             .top = suggested.top,
                                             .width = PixelsFromTwips(kept.width, dpi),
                                             .height = PixelsFromTwips(kept.height, dpi)}))
          << "from " << now << " to " << dpi << " dpi, round " << round;
      now = dpi;
      EXPECT_EQ(form.dotsPerInch(), dpi);
      EXPECT_EQ(FontHeight(form.text1Handle()), MulDiv(startFont, static_cast<int>(dpi), static_cast<int>(start)))
          << dpi << " dpi";
      ExpectText1InsideTheClientArea(form, dpi);
    }
    EXPECT_EQ(form.outerRect().width, first.width) << "round " << round;
    EXPECT_EQ(form.outerRect().height, first.height) << "round " << round;
  }
  SendMessageW(form.hwnd(), WM_CLOSE, 0, 0);
  QuitPosted();
  EXPECT_EQ(store.values["WIDTH"], FormatTwips(kept.width));
  EXPECT_EQ(store.values["HEIGHT"], FormatTwips(kept.height));
}

// As Windows reads the program's manifest when it starts it.
TEST(Win32Dpi, TheProgramDeclaresItselfAwareOfEachMonitorsScale) {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path = path.substr(0, path.find_last_of(L'\\')) + L"\\..\\src\\Zumaro.exe";
  ACTCTXW context{};
  context.cbSize = sizeof(context);
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = path.c_str();
  context.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE manifest = CreateActCtxW(&context);
  ASSERT_NE(manifest, INVALID_HANDLE_VALUE) << "no manifest read from src\\Zumaro.exe: error " << GetLastError();
  const auto setting = [&](const wchar_t* space, const wchar_t* name) {
    wchar_t value[64] = L"";
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, manifest, space, name, value, 64, &written)) return std::wstring(L"(none)");
    return std::wstring(value);
  };
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
            L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
  ReleaseActCtx(manifest);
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
