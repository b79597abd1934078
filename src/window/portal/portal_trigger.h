#pragma once

#include <string>

#include "window/shortcut_setting.h"

namespace zumaro::portal {

// A key as the desktop portal's global shortcuts name a preferred trigger: the modifiers CTRL,
// ALT, SHIFT and LOGO, then the key by its xkbcommon name ("SHIFT+LOGO+k", "CTRL+SHIFT+F12").
std::string PortalTrigger(const ShortcutKey& key);

}  // namespace zumaro::portal
