#include "window/win32/hot_key.h"

namespace zumaro::win32 {
namespace {

// MOD_NOREPEAT, which the headers name only for Windows 7 and later.
constexpr UINT kNoRepeat = 0x4000;

struct NamedKey {
  std::uint32_t keysym;
  BYTE virtualKey;
};

constexpr NamedKey kNamedKeys[] = {
    {keysyms::kBackSpace, VK_BACK}, {keysyms::kTab, VK_TAB},
    {keysyms::kReturn, VK_RETURN},  {keysyms::kPause, VK_PAUSE},
    {keysyms::kEscape, VK_ESCAPE},  {keysyms::kHome, VK_HOME},
    {keysyms::kLeft, VK_LEFT},      {keysyms::kUp, VK_UP},
    {keysyms::kRight, VK_RIGHT},    {keysyms::kDown, VK_DOWN},
    {keysyms::kPageUp, VK_PRIOR},   {keysyms::kPageDown, VK_NEXT},
    {keysyms::kEnd, VK_END},        {keysyms::kPrint, VK_SNAPSHOT},
    {keysyms::kInsert, VK_INSERT},  {keysyms::kKeypadEnter, VK_RETURN},
    {keysyms::kDelete, VK_DELETE},
};

UINT VirtualKey(std::uint32_t keysym) {
  if (keysym < 0x100) {
    // Which key types the character in the layout the user has now; -1 for none.
    const SHORT typed = VkKeyScanW(static_cast<wchar_t>(keysym));
    return typed == -1 ? 0 : LOBYTE(typed);
  }
  if (keysym >= keysyms::kF1 && keysym < keysyms::kF1 + 24) return VK_F1 + (keysym - keysyms::kF1);
  for (const NamedKey& named : kNamedKeys) {
    if (named.keysym == keysym) return named.virtualKey;
  }
  return 0;  // F25 to F35: no keyboard of Windows has them
}

}  // namespace

std::optional<HotKey> ToHotKey(const ShortcutKey& key) {
  const UINT virtualKey = VirtualKey(key.keysym);
  if (virtualKey == 0) return std::nullopt;
  UINT modifiers = kNoRepeat;
  if ((key.modifiers & kShiftModifier) != 0) modifiers |= MOD_SHIFT;
  if ((key.modifiers & kControlModifier) != 0) modifiers |= MOD_CONTROL;
  if ((key.modifiers & kAltModifier) != 0) modifiers |= MOD_ALT;
  if ((key.modifiers & kMetaModifier) != 0) modifiers |= MOD_WIN;
  return HotKey{.modifiers = modifiers, .virtualKey = virtualKey};
}

}  // namespace zumaro::win32
