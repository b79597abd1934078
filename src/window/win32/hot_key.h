#pragma once

#include <windows.h>

#include <optional>

#include "window/shortcut_setting.h"

// The global shortcut on Windows: RegisterHotKey's arguments for the key the setting names.
namespace zumaro::win32 {

struct HotKey {
  UINT modifiers = 0;  // MOD_ flags, with MOD_NOREPEAT: a key held down is one press
  UINT virtualKey = 0;
};

// The key of the keyboard's layout that types `key`'s character (the same letter on AZERTY and
// QWERTZ), or its function or named key; none when the keyboard has no such key.
std::optional<HotKey> ToHotKey(const ShortcutKey& key);

}  // namespace zumaro::win32
