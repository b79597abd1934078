#pragma once

#include <X11/keysym.h>

#include <string>
#include <string_view>

#include "window/shortcut_setting.h"
#include "window/texts.h"
#include "window/utf8_text.h"

namespace zumaro {

// The sentence about a problem with the shortcut `text` of PELMIRA.conf, written in UTF-8.
inline std::u16string ShortcutProblemText(ShortcutProblem problem, std::string_view text) {
  return ShortcutProblemText(problem, std::u16string_view(FromUtf8KeepingBytes(text)), texts::kShortcutSettingInFile);
}

}  // namespace zumaro

// The global shortcut's setting (window/shortcut_setting.h), under the names the X11 code uses.
// Its keys are X keysyms already.
namespace zumaro::x11 {

using zumaro::ChooseShortcut;
using zumaro::kShortcutSetting;
using zumaro::ShortcutChoice;
using zumaro::ShortcutKey;
using zumaro::ShortcutProblem;

static_assert(keysyms::kBackSpace == XK_BackSpace && keysyms::kTab == XK_Tab && keysyms::kReturn == XK_Return &&
              keysyms::kPause == XK_Pause && keysyms::kEscape == XK_Escape && keysyms::kHome == XK_Home &&
              keysyms::kLeft == XK_Left && keysyms::kUp == XK_Up && keysyms::kRight == XK_Right &&
              keysyms::kDown == XK_Down && keysyms::kPageUp == XK_Page_Up && keysyms::kPageDown == XK_Page_Down &&
              keysyms::kEnd == XK_End && keysyms::kPrint == XK_Print && keysyms::kInsert == XK_Insert &&
              keysyms::kKeypadEnter == XK_KP_Enter && keysyms::kF1 == XK_F1 && keysyms::kF1 + 34 == XK_F35 &&
              keysyms::kDelete == XK_Delete && XK_eacute == 0xe9 && XK_Eacute + 0x20 == XK_eacute);

}  // namespace zumaro::x11
