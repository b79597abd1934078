#include "window/win32/message_box.h"

#include "window/texts.h"
#include "window/win32/win32_text.h"

namespace zumaro::win32 {

UINT BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Critical:
      return MB_ICONERROR;
    case MessageIcon::Information:
      return MB_ICONINFORMATION;
    case MessageIcon::None:
      break;
  }
  return 0;
}

void ShowWindowlessBox(std::u16string_view prompt, MessageIcon icon) {
  // Nothing is left to tell the user with when it fails.
  MessageBoxW(nullptr, Wide(prompt).c_str(), Wide(texts::kApplicationTitle).c_str(), MB_OK | BoxIcon(icon));
}

}  // namespace zumaro::win32
