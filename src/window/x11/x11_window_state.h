#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace zumaro::x11 {

// Window-manager states that Qt does not set by itself on X11. Each does nothing on other
// platforms.

// Keeps the window off the taskbar and the pager; call before the window is first shown.
void SkipTaskbar(QWidget& window);

// Asks the window manager to keep the shown window above all others.
void KeepAbove(QWidget& window);

// The widths of the frame the window manager put around the window, as it announces them
// (_NET_FRAME_EXTENTS); nothing before it has framed the window. Read from the server each
// time: Qt's own frame margins may keep the value from before the window was framed.
std::optional<QMargins> FrameExtents(const QWidget& window);

}  // namespace zumaro::x11
