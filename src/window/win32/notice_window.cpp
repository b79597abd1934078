#include "window/win32/notice_window.h"

#include "window/win32/dpi.h"
#include "window/win32/system_error.h"
#include "window/win32/win32_text.h"

namespace zumaro::win32 {
namespace {

constexpr UINT_PTR kHideTimer = 1;
// In pixels at 96 dpi.
constexpr int kWidth = 360;
constexpr int kPadding = 10;
constexpr int kMargin = 16;

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

}  // namespace

NoticeWindow::NoticeWindow(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = GetSysColorBrush(COLOR_INFOBK);
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ThrowLastError();
  window_.reset(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kWindowClass, L"",
                                WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr, instance, this));
  if (!window_) ThrowLastError();
}

LRESULT CALLBACK NoticeWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<NoticeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    switch (message) {
      case WM_PAINT:
        self->paint();
        return 0;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_LBUTTONDOWN:
      case WM_TIMER:
        self->hide();
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void NoticeWindow::show(std::u16string_view text) {
  const HWND window = window_.get();
  SetWindowTextW(window, Wide(text).c_str());
  // Where the user is: the screen of the focused program.
  const HWND focused = GetForegroundWindow();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(focused != nullptr ? focused : window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const UINT dpi = focused != nullptr ? WindowDpi(focused) : SystemDpi();

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    font_.reset(CreateFontIndirectW(&metrics.lfMessageFont));
  }
  // The text's height at the notice's width; without a font, the system's.
  RECT bounds{0, 0, Scaled(kWidth - 2 * kPadding, dpi), 0};
  if (const HDC dc = GetDC(window)) {
    const HGDIOBJ before = font_ ? SelectObject(dc, font_.get()) : nullptr;
    DrawTextW(dc, Wide(text).c_str(), -1, &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    if (before != nullptr) SelectObject(dc, before);
    ReleaseDC(window, dc);
  }
  const int width = Scaled(kWidth, dpi);
  const int height = bounds.bottom + 2 * Scaled(kPadding, dpi);
  const RECT& work = monitor.rcWork;
  SetWindowPos(window, HWND_TOPMOST, work.right - width - Scaled(kMargin, dpi),
               work.bottom - height - Scaled(kMargin, dpi), width, height, SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  InvalidateRect(window, nullptr, TRUE);
  // Without its timer it stays until clicked.
  SetTimer(window, kHideTimer, kShownMs, nullptr);
}

void NoticeWindow::paint() {
  const HWND window = window_.get();
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  const UINT dpi = WindowDpi(window);
  InflateRect(&client, -Scaled(kPadding, dpi), -Scaled(kPadding, dpi));
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  const HGDIOBJ before = font_ ? SelectObject(dc, font_.get()) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  DrawTextW(dc, text.c_str(), -1, &client, DT_WORDBREAK | DT_NOPREFIX);
  if (before != nullptr) SelectObject(dc, before);
  EndPaint(window, &paint);
}

void NoticeWindow::hide() {
  KillTimer(window_.get(), kHideTimer);
  ShowWindow(window_.get(), SW_HIDE);
}

}  // namespace zumaro::win32
