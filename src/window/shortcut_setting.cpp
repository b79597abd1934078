#include "window/shortcut_setting.h"

#include "window/texts.h"

namespace zumaro {
namespace {

struct NamedKey {
  const char* name;  // in small letters
  std::uint32_t keysym;
};

// The names Qt's portable key texts give the keys a shortcut may name.
constexpr NamedKey kNamedKeys[] = {
    {"esc", keysyms::kEscape},    {"tab", keysyms::kTab},           {"backspace", keysyms::kBackSpace},
    {"return", keysyms::kReturn}, {"enter", keysyms::kKeypadEnter}, {"ins", keysyms::kInsert},
    {"del", keysyms::kDelete},    {"pause", keysyms::kPause},       {"print", keysyms::kPrint},
    {"home", keysyms::kHome},     {"end", keysyms::kEnd},           {"left", keysyms::kLeft},
    {"up", keysyms::kUp},         {"right", keysyms::kRight},       {"down", keysyms::kDown},
    {"pgup", keysyms::kPageUp},   {"pgdown", keysyms::kPageDown},   {"space", 0x20},
};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether `written` is `name` (in small letters), in any case.
bool IsNamed(std::string_view written, const char* name) {
  for (const char c : written) {
    if (*name == '\0' || (c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != *name++) return false;
  }
  return *name == '\0';
}

unsigned ModifierBit(std::string_view name) {
  if (IsNamed(name, "shift")) return kShiftModifier;
  if (IsNamed(name, "ctrl")) return kControlModifier;
  if (IsNamed(name, "alt")) return kAltModifier;
  if (IsNamed(name, "meta")) return kMetaModifier;
  return 0;
}

// The keysym of a key as written; 0 for one a shortcut cannot name.
std::uint32_t Keysym(std::string_view key) {
  for (const NamedKey& named : kNamedKeys) {
    if (IsNamed(key, named.name)) return named.keysym;
  }
  if (key.size() >= 2 && key.size() <= 3 && (key[0] == 'F' || key[0] == 'f')) {
    unsigned number = 0;
    for (const char digit : key.substr(1)) {
      if (digit < '0' || digit > '9') return 0;
      number = number * 10 + static_cast<unsigned>(digit - '0');
    }
    return number >= 1 && number <= 35 ? keysyms::kF1 + (number - 1) : 0;
  }
  // One character of Latin-1, in ASCII or in UTF-8.
  std::uint32_t c = 0;
  const auto byte = [&key](std::size_t i) { return static_cast<unsigned char>(key[i]); };
  if (key.size() == 1 && byte(0) > 0x20 && byte(0) < 0x7f) {
    c = byte(0);
  } else if (key.size() == 2 && (byte(0) & 0xe0) == 0xc0 && (byte(1) & 0xc0) == 0x80) {
    c = ((byte(0) & 0x1fu) << 6) | (byte(1) & 0x3fu);
    if (c < 0xa0 || c > 0xff) return 0;
  } else {
    return 0;
  }
  // A capital by its small letter, as keyboard mappings list them first.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7)) c += 0x20;
  return c;
}

}  // namespace

ShortcutChoice ChooseShortcut(const std::optional<std::string>& setting, std::string_view byDefault) {
  ShortcutChoice choice{
      .key = std::nullopt, .problem = ShortcutProblem::None, .text = setting.value_or(std::string(byDefault))};
  std::string_view rest = Trimmed(choice.text);
  if (rest.empty()) return choice;

  unsigned modifiers = 0;
  std::uint32_t keysym = 0;
  // Each "+" after a name ends a modifier's name; a "+" first is the key itself ("Ctrl++").
  for (std::size_t plus = rest.find('+', 1); plus != std::string_view::npos; plus = rest.find('+', 1)) {
    const unsigned bit = ModifierBit(Trimmed(rest.substr(0, plus)));
    if (bit == 0) {
      rest = {};  // not a modifier: no key either
      break;
    }
    modifiers |= bit;
    rest.remove_prefix(plus + 1);
  }
  if (!rest.empty()) keysym = Keysym(Trimmed(rest));
  if (keysym == 0) {
    choice.problem = ShortcutProblem::Unreadable;
  } else if ((modifiers & kControlModifier) != 0 && (modifiers & kAltModifier) != 0) {
    choice.problem = ShortcutProblem::AltGrClash;
  } else if ((modifiers & (kControlModifier | kAltModifier | kMetaModifier)) == 0) {
    choice.problem = ShortcutProblem::NoModifier;
  } else {
    choice.key = ShortcutKey{.modifiers = modifiers, .keysym = keysym};
  }
  return choice;
}

std::u16string ShortcutProblemText(ShortcutProblem problem, std::u16string_view name, ShortcutSettingPlace where,
                                   std::u16string_view reason) {
  if (problem == ShortcutProblem::None) return {};
  std::u16string sentence(texts::kShortcutStart);
  sentence += name;
  switch (problem) {
    case ShortcutProblem::None:
      break;
    case ShortcutProblem::Unreadable:
      sentence += texts::kShortcutUnreadable;
      break;
    case ShortcutProblem::AltGrClash:
      sentence += texts::kShortcutAltGr;
      break;
    case ShortcutProblem::NoModifier:
      sentence += texts::kShortcutNoModifier;
      break;
    case ShortcutProblem::NotOnKeyboard:
      sentence += texts::kShortcutNotOnKeyboard;
      break;
    case ShortcutProblem::Taken:
      sentence += texts::kShortcutTaken;
      break;
    case ShortcutProblem::RefusedByXServer:
      sentence += texts::kShortcutRefused;
      break;
    case ShortcutProblem::RefusedByWindows:
      sentence.append(texts::kShortcutRefusedByWindows).append(reason);
      break;
    case ShortcutProblem::RefusedByPortal:
      sentence.append(texts::kShortcutRefusedByPortal).append(reason).append(texts::kShortcutRefusedByPortalEnd);
      break;
  }
  switch (where) {
    case ShortcutSettingPlace::ConfFile:
      sentence += texts::kShortcutSettingInFile;
      break;
    case ShortcutSettingPlace::Registry:
      sentence += texts::kShortcutSettingInRegistry;
      break;
    case ShortcutSettingPlace::SelectionConfFile:
      sentence += texts::kSelectionShortcutSettingInFile;
      break;
  }
  return sentence;
}

}  // namespace zumaro
