#pragma once

#include <string>
#include <string_view>

#include "window/texts.h"

namespace zumaro::portal {

// The sentence about the shortcut `name` that the desktop portal refused, with the portal's
// own `reason`, ended by where the setting is kept.
inline std::u16string PortalRefusalText(std::u16string_view name, std::u16string_view reason) {
  std::u16string text(texts::kShortcutStart);
  text.append(name);
  text.append(texts::kShortcutRefusedByPortal);
  text.append(reason);
  text.append(texts::kShortcutRefusedByPortalEnd);
  text.append(texts::kShortcutSettingInFile);
  return text;
}

}  // namespace zumaro::portal
