#pragma once

#include <windows.h>

#include <string_view>

#include "window/form.h"

namespace zumaro::win32 {

// MessageBoxW's icon flag for `icon`.
UINT BoxIcon(MessageIcon icon);

// A box of its own, titled with the application's name, for what is said where there is no
// form1 to say it through its ModalBoxes: the command line's refusals, /autostart's outcome, a
// start that cannot make its window. Returns once the user has dismissed it.
void ShowWindowlessBox(std::u16string_view prompt, MessageIcon icon);

}  // namespace zumaro::win32
