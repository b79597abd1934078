#pragma once

#include <windows.h>

#include "window/win32/handles.h"

namespace zumaro::win32 {

// A message-only window of the class `className`, which is registered with `procedure` unless it
// is already; `self` is handed to the procedure. Throws the system's error.
UniqueWindow MakeMessageWindow(HINSTANCE instance, const wchar_t* className, WNDPROC procedure, void* self);

// Another window of a class made by the call above.
UniqueWindow MakeMessageWindow(HINSTANCE instance, const wchar_t* className, void* self);

}  // namespace zumaro::win32
