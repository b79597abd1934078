#include "window/win32/dpi.h"

namespace zumaro::win32 {
namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForSystemFunction = UINT(WINAPI*)();
using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
// shcore's GetDpiForMonitor (Windows 8.1), with MDT_EFFECTIVE_DPI.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;

template <typename Function>
Function Find(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  // shcore is not among the program's imports: loaded once, and kept for the process's life.
  if (module == nullptr) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  // Through the one function type that converts to any other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

UINT MonitorDpi(HMONITOR monitor) {
  static const auto getDpiForMonitor = Find<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  if (getDpiForMonitor != nullptr && monitor != nullptr &&
      SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && y > 0) {
    return y;
  }
  return SystemDpi();
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM monitors) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  auto& list = *reinterpret_cast<std::vector<Monitor>*>(monitors);
  const Monitor found{.area = {.left = info.rcMonitor.left,
                               .top = info.rcMonitor.top,
                               .width = info.rcMonitor.right - info.rcMonitor.left,
                               .height = info.rcMonitor.bottom - info.rcMonitor.top},
                      .dotsPerInch = static_cast<double>(MonitorDpi(monitor))};
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    list.insert(list.begin(), found);
  } else {
    list.push_back(found);
  }
  return TRUE;
}

}  // namespace

UINT SystemDpi() {
  static const auto getDpiForSystem = Find<GetDpiForSystemFunction>(L"user32.dll", "GetDpiForSystem");
  if (getDpiForSystem != nullptr) return getDpiForSystem();
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT WindowDpi(HWND window) {
  static const auto getDpiForWindow = Find<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi > 0) return dpi;
  }
  return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

void ScaleNonClientArea(HWND window) {
  static const auto enable = Find<EnableNonClientDpiScalingFunction>(L"user32.dll", "EnableNonClientDpiScaling");
  // Refused under the second per-monitor mode, which needs it not: nothing to tell.
  if (enable != nullptr) enable(window);
}

}  // namespace zumaro::win32
