#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zumaro {

// The global shortcut's setting under [ZUMARO] (PELMIRA.conf on Linux, the registry on
// Windows), a key text as Qt writes it in its portable form ("Meta+Shift+K"); empty turns the
// shortcut off, absent means kDefaultShortcut.
inline constexpr char kShortcutSetting[] = "SHORTCUT";
inline constexpr char kDefaultShortcut[] = "Meta+Shift+K";
// The key that converts the focused program's selection in place, beside it and read the same
// way: "Meta+Ctrl+K" (Super+Ctrl+K) when absent, none when empty.
inline constexpr char kSelectionShortcutSetting[] = "SELECTIONSHORTCUT";
inline constexpr char kDefaultSelectionShortcut[] = "Meta+Ctrl+K";

// The modifiers a shortcut holds, as the user names them; each platform says which of its own
// modifiers each one is.
enum ShortcutModifier : unsigned {
  kShiftModifier = 1u << 0,
  kControlModifier = 1u << 1,
  kAltModifier = 1u << 2,
  kMetaModifier = 1u << 3,  // the Super ("Windows") key
};

// A key by its X keysym, the numbering X11 and xkbcommon use: a character of Latin-1 is its own
// number (a letter by its small form); the other keys a shortcut may name are these.
namespace keysyms {
inline constexpr std::uint32_t kBackSpace = 0xff08;
inline constexpr std::uint32_t kTab = 0xff09;
inline constexpr std::uint32_t kReturn = 0xff0d;
inline constexpr std::uint32_t kPause = 0xff13;
inline constexpr std::uint32_t kEscape = 0xff1b;
inline constexpr std::uint32_t kHome = 0xff50;
inline constexpr std::uint32_t kLeft = 0xff51;
inline constexpr std::uint32_t kUp = 0xff52;
inline constexpr std::uint32_t kRight = 0xff53;
inline constexpr std::uint32_t kDown = 0xff54;
inline constexpr std::uint32_t kPageUp = 0xff55;
inline constexpr std::uint32_t kPageDown = 0xff56;
inline constexpr std::uint32_t kEnd = 0xff57;
inline constexpr std::uint32_t kPrint = 0xff61;
inline constexpr std::uint32_t kInsert = 0xff63;
inline constexpr std::uint32_t kKeypadEnter = 0xff8d;
inline constexpr std::uint32_t kF1 = 0xffbe;  // F2 to F35 follow it
inline constexpr std::uint32_t kDelete = 0xffff;
}  // namespace keysyms

struct ShortcutKey {
  unsigned modifiers = 0;  // ShortcutModifier bits
  std::uint32_t keysym = 0;
  bool operator==(const ShortcutKey&) const = default;
};

// Why there is no shortcut although the setting asks for one.
enum class ShortcutProblem {
  None,
  Unreadable,        // not one key with its modifiers, or a key that is not one of the keys above
  AltGrClash,        // Ctrl+Alt with a key
  NoModifier,        // neither Ctrl, Alt nor Meta: the key would be taken from typing
  NotOnKeyboard,     // no key of the keyboard's layout gives that symbol
  Taken,             // another program already holds that key
  RefusedByXServer,  // the X server refused it otherwise
  RefusedByWindows,  // Windows refused it otherwise, for a reason in its own words
  RefusedByPortal,   // the desktop portal refused it or failed, for a reason in its own words
};

// Where the setting is kept, which the sentence about a problem with it names at its end.
enum class ShortcutSettingPlace {
  ConfFile,           // SHORTCUT under [ZUMARO] in PELMIRA.conf, on Linux
  Registry,           // the value SHORTCUT of HKEY_CURRENT_USER\Software\PELMIRA\ZUMARO, on Windows
  SelectionConfFile,  // SELECTIONSHORTCUT under [ZUMARO] in PELMIRA.conf, on Linux
};

struct ShortcutChoice {
  // The key to take; none when the setting turns the shortcut off or asks for one refused.
  std::optional<ShortcutKey> key;
  ShortcutProblem problem = ShortcutProblem::None;
  // The setting as written (or the default), to name it to the user.
  std::string text;
};

// Reads the setting: modifier names (Ctrl, Alt, Shift, Meta, in any case and order) and one key
// (a character, F1 to F35, or a name as Qt writes it: Esc, Tab, Backspace, Return, Enter, Ins,
// Del, Pause, Print, Home, End, Left, Up, Right, Down, PgUp, PgDown, Space), joined by "+".
// Ctrl+Alt is refused: on Windows Ctrl+Alt is AltGr, and AZERTY and QWERTZ typists press
// Ctrl+Alt+E for € on any system out of that habit; a shortcut there would take their letters
// away.
// An absent setting means `byDefault`.
ShortcutChoice ChooseShortcut(const std::optional<std::string>& setting, std::string_view byDefault = kDefaultShortcut);

// The sentence the user reads about a problem with the shortcut `name` (the setting as written),
// ended by where the setting is kept; `reason` is the system's or the portal's words for a
// refusal by Windows or by the portal. Empty for none.
std::u16string ShortcutProblemText(ShortcutProblem problem, std::u16string_view name, ShortcutSettingPlace where,
                                   std::u16string_view reason = {});

}  // namespace zumaro
