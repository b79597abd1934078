#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// Owners for the handles the Windows front-end holds, so that no return path leaks one.
namespace zumaro::win32 {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct AcceleratorsDestroyer {
  void operator()(HACCEL accelerators) const { DestroyAcceleratorTable(accelerators); }
};
struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
struct MenuDestroyer {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};

// A kernel object's handle (a thread, a mutex); null, not INVALID_HANDLE_VALUE, when it failed.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueAccelerators = std::unique_ptr<std::remove_pointer_t<HACCEL>, AcceleratorsDestroyer>;
// Destroyed by the thread that made it, as Windows requires.
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;
// A menu until a window or another menu takes it, which then destroys it with itself.
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

// Creates or opens the key `path` under `parent` for `access`, owned as the system hands it over;
// null, with the system's reason in `status`, when it cannot be had.
inline UniqueKey CreateKey(HKEY parent, const wchar_t* path, REGSAM access, LSTATUS& status) {
  HKEY key = nullptr;
  status = RegCreateKeyExW(parent, path, 0, nullptr, 0, access, nullptr, &key, nullptr);
  return UniqueKey(status == ERROR_SUCCESS ? key : nullptr);
}

}  // namespace zumaro::win32
