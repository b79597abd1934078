#pragma once

#include <QObject>
#include <memory>

#include "window/request_door.h"
#include "window/settings_store.h"
#include "window/x11/x11_global_shortcut.h"

namespace zumaro::app {

// The global shortcut, as the SHORTCUT setting asks: grabbed at the X server on X11, asked of the
// desktop portal on a Wayland session (XWayland is given the keys only while one of its windows
// has the focus). Each press asks `door` for Kill; a problem with the key is told once through
// it, and the window goes on without the key. Returns the X11 grab; the portal's shortcut
// belongs to `owner`.
std::unique_ptr<x11::X11GlobalShortcut> TakeGlobalShortcut(SettingsStore& store, RequestDoor& door, QObject& owner);

// The key that converts the focused program's selection in place, as the SELECTIONSHORTCUT
// setting asks, grabbed on X11 as the other is; each press asks `door` for KillSelection. Where
// in-place conversion is not offered (`offered` false: a Wayland session), a user who chose a key
// in the setting is told so once.
std::unique_ptr<x11::X11GlobalShortcut> TakeSelectionShortcut(SettingsStore& store, RequestDoor& door, bool offered);

}  // namespace zumaro::app
