#pragma once

#include <windows.h>

#include <vector>

#include "window/placement.h"

// Dots per inch as Windows gives them to a program aware of each monitor's scale. The functions
// that tell them are looked up when first needed, since older Windows lack them: there every
// monitor has the system's dpi.
namespace zumaro::win32 {

// Sent to a window whose monitor's scale changed, or that went to a monitor of another scale.
inline constexpr UINT kWmDpiChanged = 0x02E0;
// Sent before it under the second per-monitor mode: the window may say its size at the new dpi.
inline constexpr UINT kWmGetDpiScaledSize = 0x02E4;

// The dpi Windows scaled the desktop for when the user logged on.
UINT SystemDpi();
// The dpi of the monitor the window is on.
UINT WindowDpi(HWND window);
// Every monitor with its dpi, the primary first.
std::vector<Monitor> Monitors();
// Lets Windows scale the window's title bar and menu with its monitor where only the first
// per-monitor mode is given (Windows 10 1607); later versions do it anyway. Call on WM_NCCREATE.
void ScaleNonClientArea(HWND window);

}  // namespace zumaro::win32
