#pragma once

class QWidget;

namespace zumaro::qt {

// Window-manager states that Qt does not set by itself on X11. Each does nothing on other
// platforms.

// Keeps the window off the taskbar and the pager; call before the window is first shown.
void SkipTaskbar(QWidget& window);

// Asks the window manager to keep the shown window above all others.
void KeepAbove(QWidget& window);

}  // namespace zumaro::qt
