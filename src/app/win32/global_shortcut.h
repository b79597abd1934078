#pragma once

#include "window/settings_store.h"
#include "window/win32/form1.h"

namespace zumaro::app {

// The global hotkey on form1, as the SHORTCUT setting asks: each press asks form1's door for
// Kill. A problem with the key is told once through the door, and the window goes on without it.
void TakeHotKey(win32::Form1& form1, SettingsStore& store);

}  // namespace zumaro::app
