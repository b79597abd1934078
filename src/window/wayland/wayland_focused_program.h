#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "window/focused_program.h"
#include "window/wayland/wayland_clipboard.h"
#include "window/wayland/wayland_keys.h"

namespace zumaro::wayland {

// The focused program of a Wayland session: keys sent through the compositor (WaylandKeys), the
// converted text offered on the data-control clipboard.
//
// A Wayland client sees neither which program has the focus nor who owns the primary selection,
// so no selection is taken as the focused program's own: the copy key is always sent. Nor does
// it see the keys other programs get: none is reported held. On wlroots compositors the virtual
// keyboard keeps a state of its own, so that the shortcut's keys still held do not mix with
// Ctrl+Insert; on KWin, whose fake keys share the keyboard's state, the modifiers are let go
// before each key is sent.
class WaylandFocusedProgram : public FocusedProgram {
 public:
  // Null where the compositor lets no client send keys. `tell` shows a text without taking the
  // focus.
  static std::unique_ptr<WaylandFocusedProgram> Connect(WaylandClipboard& clipboard,
                                                        std::function<void(std::u16string_view)> tell);

  // The compositor lends its keys without asking.
  void prepareKeys(std::function<void(std::optional<std::u16string>)> ready) override { ready(std::nullopt); }
  // Unseen, but of no weight: sway's virtual keyboard has modifiers of its own, and on KWin the
  // modifiers are released before each key.
  bool heldKeysUnseen() override { return false; }
  std::optional<std::u16string> ownSelection() override { return std::nullopt; }
  bool keysHeld() override { return false; }
  void releaseHeldKeys() override { keys_->releaseModifiers(); }
  void sendCopyKey() override;
  void sendPasteKey() override;
  void offer(std::u16string_view text, std::function<void()> read) override {
    clipboard_.offerToPaste(text, std::move(read));
  }
  void withdraw() override { clipboard_.forgetPaste(); }
  void tell(std::u16string_view text) override { tell_(text); }

 private:
  WaylandFocusedProgram(WaylandClipboard& clipboard, std::unique_ptr<WaylandKeys> keys,
                        std::function<void(std::u16string_view)> tell)
      : clipboard_(clipboard), keys_(std::move(keys)), tell_(std::move(tell)) {}

  WaylandClipboard& clipboard_;
  std::unique_ptr<WaylandKeys> keys_;
  std::function<void(std::u16string_view)> tell_;
};

}  // namespace zumaro::wayland
