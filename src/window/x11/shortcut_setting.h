#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zumaro::x11 {

// The global shortcut's setting under [ZUMARO], a key text as Qt writes it ("Meta+Shift+K");
// empty turns the shortcut off, absent means kDefaultShortcut.
inline constexpr char kShortcutSetting[] = "SHORTCUT";
inline constexpr char kDefaultShortcut[] = "Meta+Shift+K";

// The modifiers a shortcut holds, as the user names them; the X server's modifier mapping says
// which of its modifier bits each one is.
enum ShortcutModifier : unsigned {
  kShiftModifier = 1u << 0,
  kControlModifier = 1u << 1,
  kAltModifier = 1u << 2,
  kMetaModifier = 1u << 3,  // the Super ("Windows") key
};

struct ShortcutKey {
  unsigned modifiers = 0;  // ShortcutModifier bits
  std::uint32_t keysym = 0;
  bool operator==(const ShortcutKey&) const = default;
};

// Why there is no shortcut although the setting asks for one.
enum class ShortcutProblem {
  None,
  Unreadable,     // not one key with its modifiers, or a key that has no X keysym here
  AltGrClash,     // Ctrl+Alt with a key
  NoModifier,     // neither Ctrl, Alt nor Meta: the key would be taken from typing
  NotOnKeyboard,  // no key of the keyboard's layout gives that symbol
  Taken,          // another program already holds that key
  Refused,        // the X server refused it otherwise, or cannot be reached
};

struct ShortcutChoice {
  // The key to grab; none when the setting turns the shortcut off or asks for one refused.
  std::optional<ShortcutKey> key;
  ShortcutProblem problem = ShortcutProblem::None;
  // The setting as written (or the default), to name it to the user.
  std::string text;
};

// Reads the setting. Ctrl+Alt is refused: on Windows, which reads the same setting from the
// registry, Ctrl+Alt is AltGr, and AZERTY and QWERTZ typists press Ctrl+Alt+E for € on any
// system out of that habit; a shortcut there would take their letters away.
ShortcutChoice ChooseShortcut(const std::optional<std::string>& setting);

// The sentence the user reads about a problem with the shortcut `text`.
std::u16string ShortcutProblemText(ShortcutProblem problem, std::string_view text);

}  // namespace zumaro::x11
