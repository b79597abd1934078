#pragma once

#include <windows.h>

#include <string_view>

#include "window/win32/handles.h"

namespace zumaro::win32 {

// A small notice above every window, at the bottom right of the screen the focused program is
// on, that never takes the focus: it says what became of a conversion made in another program
// while the user goes on typing there. It goes after kShownMs, or at a click.
class NoticeWindow {
 public:
  // Throws zumaro::Failure with the system's description when the window cannot be made.
  explicit NoticeWindow(HINSTANCE instance);
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;

  // Shows `text` in place of what it showed.
  void show(std::u16string_view text);

  static constexpr wchar_t kWindowClass[] = L"ZumaroNotice";
  static constexpr UINT kShownMs = 8000;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void paint();
  void hide();

  UniqueWindow window_;
  UniqueFont font_;
};

}  // namespace zumaro::win32
