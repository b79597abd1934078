#pragma once

#include "window/settings_store.h"
#include "window/win32/form1.h"

namespace zumaro::app {

// The global hotkeys on form1, as the settings ask: SHORTCUT's key asks form1's door for Kill,
// SELECTIONSHORTCUT's for KillSelection. A problem with a key is told once through the door, and
// the window goes on without it.
void TakeHotKeys(win32::Form1& form1, SettingsStore& store);

}  // namespace zumaro::app
