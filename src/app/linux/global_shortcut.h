#pragma once

#include <QObject>
#include <memory>

#include "window/request_door.h"
#include "window/settings_store.h"
#include "window/x11/x11_global_shortcut.h"

namespace zumaro::app {

// The global shortcuts: SHORTCUT's key asks `door` for Kill, SELECTIONSHORTCUT's for
// KillSelection. Grabbed at the X server on X11; asked of the desktop portal, together, on a
// Wayland session (XWayland is given the keys only while one of its windows has the focus). A
// problem with a key is told once through `door`, and the window goes on without it. Where the
// selection cannot be converted in place (`selectionOffered` false), a user who chose a key for
// it in the setting is told so once.
struct GlobalShortcuts {
  // The X11 grabs; the portal's shortcuts belong to the owner given.
  std::unique_ptr<x11::X11GlobalShortcut> kill;
  std::unique_ptr<x11::X11GlobalShortcut> selection;
};
GlobalShortcuts TakeGlobalShortcuts(SettingsStore& store, RequestDoor& door, QObject& owner, bool selectionOffered);

}  // namespace zumaro::app
