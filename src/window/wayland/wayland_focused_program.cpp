#include "window/wayland/wayland_focused_program.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "window/texts.h"

namespace zumaro::wayland {

std::unique_ptr<WaylandFocusedProgram> WaylandFocusedProgram::Connect(WaylandClipboard& clipboard,
                                                                      std::function<void(std::u16string_view)> tell) {
  std::unique_ptr<WaylandKeys> keys = WaylandKeys::Connect();
  if (!keys) return nullptr;
  return std::unique_ptr<WaylandFocusedProgram>(new WaylandFocusedProgram(clipboard, std::move(keys), std::move(tell)));
}

// A key that could not be sent leaves the clipboard unchanged: the conversion then finds nothing
// copied, or its offer unread, and says so.
void WaylandFocusedProgram::sendCopyKey() {
  if (!keys_->sendChord(XKB_KEY_Control_L, XKB_KEY_Insert)) tell_(texts::kKeysNotSent);
}

void WaylandFocusedProgram::sendPasteKey() {
  if (!keys_->sendChord(XKB_KEY_Shift_L, XKB_KEY_Insert)) tell_(texts::kKeysNotSent);
}

}  // namespace zumaro::wayland
