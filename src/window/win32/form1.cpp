#include "window/win32/form1.h"

#include <commctrl.h>

#include <algorithm>

#include "window/failure.h"
#include "window/texts.h"
#include "window/win32/dpi.h"
#include "window/win32/instance_request.h"
#include "window/win32/message_box.h"
#include "window/win32/system_error.h"
#include "window/win32/win32_text.h"

namespace zumaro::win32 {
namespace {

constexpr UINT_PTR kTimer1 = 1;
static_assert(kTimer1 != Win32Scheduler::kTimerId);
constexpr UINT kTimer1IntervalMs = 1000;
constexpr WORD kIconResource = 1;

int HotKeyId(RequestKind kind) { return static_cast<int>(kind) + 1; }

// The text box shows a line break only for CR LF: a lone LF becomes one.
std::wstring ForTextBox(std::u16string_view text) {
  std::wstring shown;
  shown.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) shown += L'\r';
    shown += static_cast<wchar_t>(text[i]);
  }
  return shown;
}

PixelRect FromRect(const RECT& rect) {
  return {.left = rect.left, .top = rect.top, .width = rect.right - rect.left, .height = rect.bottom - rect.top};
}

// The menu bar: mnuZUMARO, then mnuOPTIONS with mnuASCII, then mnuAIDE with mnuMANUEL, barre and
// mnuABOUT.
UniqueMenu MakeMenuBar() {
  UniqueMenu bar(CreateMenu());
  if (!bar) ThrowLastError();
  ThrowLastErrorUnless(AppendMenuW(bar.get(), MF_STRING, kMnuZUMARO, Wide(texts::kCaptionKill).c_str()));
  UniqueMenu mnuOPTIONS(CreatePopupMenu());
  if (!mnuOPTIONS) ThrowLastError();
  ThrowLastErrorUnless(AppendMenuW(mnuOPTIONS.get(), MF_STRING, kMnuASCII, Wide(texts::kCaptionAscii).c_str()));
  ThrowLastErrorUnless(AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(mnuOPTIONS.get()),
                                   Wide(texts::kCaptionOptions).c_str()));
  // The bar destroys it with itself.
  mnuOPTIONS.release();
  UniqueMenu mnuAIDE(CreatePopupMenu());
  if (!mnuAIDE) ThrowLastError();
  ThrowLastErrorUnless(
      AppendMenuW(mnuAIDE.get(), MF_STRING, kMnuMANUEL, (Wide(texts::kCaptionManuel) + L"\tF1").c_str()));
  ThrowLastErrorUnless(AppendMenuW(mnuAIDE.get(), MF_SEPARATOR, 0, nullptr));  // barre
  ThrowLastErrorUnless(AppendMenuW(mnuAIDE.get(), MF_STRING, kMnuABOUT, Wide(texts::kCaptionAbout).c_str()));
  ThrowLastErrorUnless(
      AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(mnuAIDE.get()), Wide(texts::kCaptionAide).c_str()));
  // The bar destroys it with itself.
  mnuAIDE.release();
  return bar;
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info))
    reinterpret_cast<std::vector<PixelRect>*>(areas)->push_back(FromRect(info.rcWork));
  return TRUE;
}

std::u16string FormatLocal(const SYSTEMTIME& time) {
  wchar_t date[128];
  wchar_t clock[128];
  if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr) == 0 ||
      GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, clock, 128) == 0) {
    return {};
  }
  return FromWide(std::wstring(date) + L" " + clock);
}

}  // namespace

Form1::Form1(HINSTANCE instance, SettingsStore& store) : instance_(instance), store_(store) {
  clipboard_ = std::make_unique<Win32Clipboard>(instance_);

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = GetSysColorBrush(COLOR_DESKTOP);
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ThrowLastError();

  UniqueMenu menu = MakeMenuBar();
  if (CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kWindowClass, Wide(texts::kFormCaption).c_str(),
                      WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu.get(), instance_, this) == nullptr) {
    const DWORD error = GetLastError();
    // A window made, then undone by its WM_CREATE (Text1 could not be made), took its menu with it.
    if (!IsMenu(menu.get())) static_cast<void>(menu.release());
    throw Failure(createFailure_.empty() ? SystemErrorText(error) : createFailure_);
  }
  menu_ = menu.release();

  ACCEL keys[] = {{FVIRTKEY | FALT, 'K', kMnuZUMARO}, {FVIRTKEY, VK_F1, kMnuMANUEL}};
  accelerators_.reset(CreateAcceleratorTableW(keys, 2));
  if (!accelerators_) {
    const DWORD error = GetLastError();
    DestroyWindow(form1);
    throw Failure(SystemErrorText(error));
  }
}

Form1::~Form1() {
  if (form1 != nullptr) DestroyWindow(form1);
}

bool Form1::createControls() {
  Text1 = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0, 0,
                          0, form1, nullptr, instance_, nullptr);
  if (Text1 == nullptr) {
    createFailure_ = SystemErrorText(GetLastError());
    return false;
  }
  // Without this the text box stops at 32K characters.
  SendMessageW(Text1, EM_SETLIMITTEXT, 0, 0);
  fitFontToDpi();

  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form1, nullptr, instance_, nullptr);
  std::wstring tip = Wide(texts::kText1Tooltip);
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = form1;
  tool.uId = reinterpret_cast<UINT_PTR>(Text1);
  tool.lpszText = tip.data();
  // Without it Text1 only lacks its tooltip.
  if (tooltip_ != nullptr) SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return true;
}

void Form1::fitFontToDpi() {
  if (font_ && fontDpi_ == dpi_) return;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // Without it the text box keeps the font it has.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return;
  // Given at the system's dpi, whatever the monitor.
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi_), static_cast<int>(SystemDpi()));
  UniqueFont font(CreateFontIndirectW(&metrics.lfMessageFont));
  if (!font) return;
  SendMessageW(Text1, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  font_ = std::move(font);
  fontDpi_ = dpi_;
}

void Form1::show(bool activate) {
  placingStored_ = true;
  try {
    events_->load();
  } catch (...) {
    placingStored_ = false;
    throw;
  }
  placingStored_ = false;
  if (SetTimer(form1, kTimer1, kTimer1IntervalMs, nullptr) == 0) ThrowLastError();
  ShowWindow(form1, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  UpdateWindow(form1);
}

int Form1::run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (form1 != nullptr && TranslateAcceleratorW(form1, accelerators_.get(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK Form1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->form1 = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    ScaleNonClientArea(window);
  }
  auto* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->handleMessage(window, message, wParam, lParam);
}

LRESULT Form1::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      dpi_ = WindowDpi(form1);
      if (!createControls()) return -1;
      worker_ = std::make_unique<Win32Worker>(form1);
      scheduler_ = std::make_unique<Win32Scheduler>(form1);
      events_ = std::make_unique<Form1Events>(*clipboard_, *this, *this, store_, *worker_, *scheduler_);
      try {
        focusedProgram_ = std::make_unique<Win32FocusedProgram>(instance_);
        events_->convertSelectionWith(*focusedProgram_, focusedProgram_->scheduler());
      } catch (const Failure&) {
        // The rest goes on; asked to convert a selection, the door says it is not offered.
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) events_->activate();
      break;
    case WM_SIZE:
      if (!keepingTwips_) sizeTwips_ = SizeTwipsFromPixels(outerRect(), dpi_);
      if (events_) events_->resize();
      return 0;
    case kWmGetDpiScaledSize: {
      // The rectangle Windows then suggests has the size in twips already, and keeps the window
      // where it was under the cursor.
      auto& size = *reinterpret_cast<SIZE*>(lParam);
      const PixelRect scaled = AtNewDpi({}, sizeTwips_, static_cast<double>(wParam));
      size = {scaled.width, scaled.height};
      return TRUE;
    }
    case kWmDpiChanged: {
      // Dragged onto a monitor of another scale, or its scale changed: the same size in twips,
      // where Windows suggests, so that the window stays on the monitor it was dragged onto.
      dpi_ = HIWORD(wParam);
      fitFontToDpi();
      placeKeepingTwips(AtNewDpi(FromRect(*reinterpret_cast<const RECT*>(lParam)), sizeTwips_, dpi_));
      return 0;
    }
    case WM_DISPLAYCHANGE:
      events_->screensChanged();
      break;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETWORKAREA) events_->screensChanged();
      break;
    case WM_TIMER:
      if (wParam == kTimer1) events_->timer();
      if (wParam == Win32Scheduler::kTimerId) scheduler_->fire();
      return 0;
    case Win32Scheduler::kPosted:
      scheduler_->runPosted();
      return 0;
    case Win32Worker::kJobDone:
      Win32Worker::jobDone(lParam);
      return 0;
    case WM_HOTKEY:
      for (RequestKind kind : {RequestKind::Kill, RequestKind::KillSelection}) {
        if (wParam == static_cast<WPARAM>(HotKeyId(kind))) events_->door().request(Request(kind));
      }
      return 0;
    case WM_COPYDATA: {
      // From any program: only a request read whole is taken.
      const std::optional<Request> request = ReadRequest(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      if (!request) return FALSE;
      // Answered before it is served: the command may open a box, which waits for the user.
      ReplyMessage(TRUE);
      events_->door().request(*request);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMnuZUMARO:
          events_->mnuZUMARO_Click();
          return 0;
        case kMnuASCII:
          events_->mnuASCII_Click();
          return 0;
        case kMnuMANUEL:
          events_->mnuMANUEL_Click();
          return 0;
        case kMnuABOUT:
          events_->mnuABOUT_Click();
          return 0;
      }
      break;
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lParam) == Text1) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
      }
      break;
    case WM_CLOSE:
      KillTimer(form1, kTimer1);
      scheduler_->cancel();
      events_->unload();
      closedByUser_ = true;
      DestroyWindow(form1);
      return 0;
    case WM_DESTROY:
      // Nothing to tell when it fails: the system frees a window's hotkeys with the window.
      for (int id = 1; hotKeys_ >> id != 0; ++id) {
        if ((hotKeys_ >> id & 1) != 0) UnregisterHotKey(form1, id);
      }
      // A start that failed destroys the window too, and its box must stay until dismissed.
      if (closedByUser_) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // The window's last message: nothing of it is used after this.
      form1 = nullptr;
      Text1 = nullptr;
      tooltip_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Form1::comeForward() {
  if (IsIconic(form1)) ShowWindow(form1, SW_RESTORE);
  // Refused when the start that asked had no right to the foreground: the window flashes instead.
  if (!SetForegroundWindow(form1)) FlashWindow(form1, TRUE);
}

DWORD Form1::takeHotKey(RequestKind kind, UINT modifiers, UINT virtualKey) {
  const int id = HotKeyId(kind);
  if (!RegisterHotKey(form1, id, modifiers, virtualKey)) return GetLastError();
  hotKeys_ |= 1u << id;
  return ERROR_SUCCESS;
}

std::u16string Form1::text1() const {
  // Untouched since it was set: give back the exact text, line ends included.
  if (!SendMessageW(Text1, EM_GETMODIFY, 0, 0)) return text1Exact_;
  std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(Text1)) + 1, L'\0');
  typed.resize(static_cast<std::size_t>(GetWindowTextW(Text1, typed.data(), static_cast<int>(typed.size()))));
  return FromWide(typed);
}

void Form1::setText1(std::u16string_view text) {
  text1Exact_ = text;
  SetWindowTextW(Text1, ForTextBox(text).c_str());
  SendMessageW(Text1, EM_SETMODIFY, FALSE, 0);
}

void Form1::setText1ReadOnly(bool readOnly) { SendMessageW(Text1, EM_SETREADONLY, readOnly, 0); }

void Form1::setCommandCaption(std::u16string_view caption) {
  if (ModifyMenuW(menu_, kMnuZUMARO, MF_BYCOMMAND | MF_STRING, kMnuZUMARO, Wide(caption).c_str()) &&
      DrawMenuBar(form1)) {
    return;
  }
  // The command itself is done: the menu may no longer say which comes next (the saved original
  // decides), and the user is told so.
  const DWORD error = GetLastError();
  events_->door().tell(std::u16string(texts::kCaptionNotChanged) + SystemErrorText(error));
}

void Form1::setAsciiChecked(bool checked) {
  if (CheckMenuItem(menu_, kMnuASCII, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)) != static_cast<DWORD>(-1)) {
    return;
  }
  events_->door().tell(std::u16string(texts::kAsciiCheckNotChanged) + SystemErrorText(GetLastError()));
}

void Form1::messageBox(std::u16string_view prompt, MessageIcon icon, std::u16string_view title) {
  MessageBoxW(form1, Wide(prompt).c_str(), Wide(title).c_str(), MB_OK | BoxIcon(icon));
}

PixelRect Form1::outerRect() const {
  RECT rect{};
  GetWindowRect(form1, &rect);
  return FromRect(rect);
}

void Form1::setOuterRect(const PixelRect& outer) {
  // The rectangle is in pixels at dotsPerInch(), the dpi of the monitor the window is on now; a
  // stored place, in pixels of the monitor it lands on.
  const std::vector<Monitor> monitors = Monitors();
  const auto dpiOf = [&](const PixelRect& rect) {
    const std::optional<Monitor> monitor = MonitorOf(rect, monitors);
    return monitor ? static_cast<UINT>(monitor->dotsPerInch) : dpi_;
  };
  PixelRect target = outer;
  if (placingStored_) {
    // Already in pixels of the monitor it lands on, whose dpi may not be the window's yet.
    sizeTwips_ = SizeTwipsFromPixels(target, dpiOf(target));
  } else {
    const PixelRect current = outerRect();
    if (outer.width != current.width || outer.height != current.height) sizeTwips_ = SizeTwipsFromPixels(outer, dpi_);
    target = AtNewDpi(outer, sizeTwips_, dpiOf(outer));
  }
  dpi_ = dpiOf(target);
  fitFontToDpi();
  placeKeepingTwips(target);
}

void Form1::placeKeepingTwips(const PixelRect& outer) {
  // Windows may answer the move with a change of dpi, which moves the window again inside it.
  const bool keeping = keepingTwips_;
  keepingTwips_ = true;
  SetWindowPos(form1, nullptr, outer.left, outer.top, outer.width, outer.height, SWP_NOZORDER | SWP_NOACTIVATE);
  keepingTwips_ = keeping;
  // The size in pixels may not have changed, though Text1's margins in pixels did.
  if (events_) events_->resize();
}

std::vector<PixelRect> Form1::workAreas() const {
  std::vector<PixelRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

double Form1::dotsPerInch() const { return dpi_; }

std::vector<Monitor> Form1::monitors() const { return Monitors(); }

void Form1::setText1Rect(const PixelRect& rect) {
  // A tall title bar or menu bar leaves less than the margins allow: Text1 stays inside, or its
  // scroll bar is cut off.
  RECT client{};
  if (!GetClientRect(form1, &client)) client = {0, 0, rect.left + rect.width, rect.top + rect.height};
  const int width = std::max(0, std::min(rect.width, static_cast<int>(client.right) - rect.left));
  const int height = std::max(0, std::min(rect.height, static_cast<int>(client.bottom) - rect.top));
  MoveWindow(Text1, rect.left, rect.top, width, height, TRUE);
}

void Form1::stayOnTop() {
  SetWindowPos(form1, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

std::optional<std::u16string> Form1::executableDate() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return std::nullopt;
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&attributes.ftLastWriteTime, &universal) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return std::nullopt;
  }
  std::u16string text = FormatLocal(local);
  if (text.empty()) return std::nullopt;
  return text;
}

int RunForm1(HINSTANCE instance, SettingsStore& store, const std::function<void(Form1&)>& shown, bool activate) {
  try {
    Form1 form1(instance, store);
    form1.show(activate);
    if (shown) shown(form1);
    return form1.run();
  } catch (const Failure& failure) {
    ShowWindowlessBox(std::u16string(texts::kCannotStart) + failure.description(), MessageIcon::Critical);
    return 1;
  }
}

}  // namespace zumaro::win32
