#include "window/wayland/wayland_focused_program.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "window/failure.h"
#include "window/texts.h"

namespace zumaro::wayland {

std::unique_ptr<WaylandFocusedProgram> WaylandFocusedProgram::Connect(WaylandClipboard& clipboard,
                                                                      std::function<void(std::u16string_view)> tell) {
  std::unique_ptr<WaylandKeys> keys = WaylandKeys::Connect();
  if (!keys) return nullptr;
  return std::unique_ptr<WaylandFocusedProgram>(new WaylandFocusedProgram(clipboard, std::move(keys), std::move(tell)));
}

void WaylandFocusedProgram::sendCopyKey() {
  if (!keys_->sendChord(XKB_KEY_Control_L, XKB_KEY_Insert))
    throw Failure(std::u16string(texts::kCompositorRefusedKeys));
}

void WaylandFocusedProgram::sendPasteKey() {
  if (!keys_->sendChord(XKB_KEY_Shift_L, XKB_KEY_Insert)) throw Failure(std::u16string(texts::kCompositorRefusedKeys));
}

}  // namespace zumaro::wayland
