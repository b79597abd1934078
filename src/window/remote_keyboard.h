#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "window/texts.h"

namespace zumaro {

// A keyboard the desktop lends to a program once the user agrees (GNOME's Wayland session, where
// no other program's keys reach a Wayland window). The leave lasts as long as the desktop keeps
// it; the next use after it has gone asks again.
class RemoteKeyboard {
 public:
  virtual ~RemoteKeyboard() = default;

  // Asks for the keyboard unless it is lent already. `ready` is called once, at once when it is,
  // else from the event loop: with what the user is told when it is not lent, or nothing.
  virtual void obtain(std::function<void(std::optional<std::u16string> problem)> ready) = 0;
  // Presses `modifierKeysym` and `keysym` (X keysyms: the desktop finds them in the user's
  // layout), then releases both. False when the keyboard is not lent, or the desktop did not take
  // a key: the keyboard is then asked for again at the next obtain().
  virtual bool sendKeys(std::uint32_t modifierKeysym, std::uint32_t keysym) = 0;
};

// What the user is told when the desktop does not lend its keyboard, for `reason`.
inline std::u16string KeyboardNotLentText(std::u16string_view reason) {
  std::u16string text(texts::kKeyboardNotLent);
  text += reason;
  text += texts::kKeyboardNotLentEnd;
  return text;
}

}  // namespace zumaro
