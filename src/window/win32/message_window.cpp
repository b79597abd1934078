#include "window/win32/message_window.h"

#include "window/win32/system_error.h"

namespace zumaro::win32 {

UniqueWindow MakeMessageWindow(HINSTANCE instance, const wchar_t* className, WNDPROC procedure, void* self) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = className;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ThrowLastError();
  return MakeMessageWindow(instance, className, self);
}

UniqueWindow MakeMessageWindow(HINSTANCE instance, const wchar_t* className, void* self) {
  UniqueWindow window(CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, self));
  if (!window) ThrowLastError();
  return window;
}

}  // namespace zumaro::win32
