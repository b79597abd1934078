#include "window/portal/portal_trigger.h"

#include <cstdint>
#include <cstdio>

namespace zumaro::portal {

namespace {

// The name xkbcommon reads back as the keysym; a character of Latin-1 that is not a letter or
// a digit as "U" and its code point, which xkbcommon turns back into the same keysym.
std::string KeyName(std::uint32_t keysym) {
  switch (keysym) {
    case keysyms::kBackSpace:
      return "BackSpace";
    case keysyms::kTab:
      return "Tab";
    case keysyms::kReturn:
      return "Return";
    case keysyms::kPause:
      return "Pause";
    case keysyms::kEscape:
      return "Escape";
    case keysyms::kHome:
      return "Home";
    case keysyms::kLeft:
      return "Left";
    case keysyms::kUp:
      return "Up";
    case keysyms::kRight:
      return "Right";
    case keysyms::kDown:
      return "Down";
    case keysyms::kPageUp:
      return "Page_Up";
    case keysyms::kPageDown:
      return "Page_Down";
    case keysyms::kEnd:
      return "End";
    case keysyms::kPrint:
      return "Print";
    case keysyms::kInsert:
      return "Insert";
    case keysyms::kKeypadEnter:
      return "KP_Enter";
    case keysyms::kDelete:
      return "Delete";
    case ' ':
      return "space";
    default:
      break;
  }
  if (keysym >= keysyms::kF1 && keysym < keysyms::kF1 + 35) {
    std::string name = "F";
    name.append(std::to_string(keysym - keysyms::kF1 + 1));
    return name;
  }
  if ((keysym >= 'a' && keysym <= 'z') || (keysym >= '0' && keysym <= '9')) return std::string(1, char(keysym));
  char name[8];
  std::snprintf(name, sizeof name, "U%04X", unsigned(keysym));
  return name;
}

}  // namespace

std::string PortalTrigger(const ShortcutKey& key) {
  std::string trigger;
  if (key.modifiers & kControlModifier) trigger += "CTRL+";
  if (key.modifiers & kAltModifier) trigger += "ALT+";
  if (key.modifiers & kShiftModifier) trigger += "SHIFT+";
  if (key.modifiers & kMetaModifier) trigger += "LOGO+";
  trigger.append(KeyName(key.keysym));
  return trigger;
}

}  // namespace zumaro::portal
