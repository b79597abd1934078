// Zumaro.exe: the tool window for Windows.
#include <windows.h>

#include <cstdlib>

#include "window/win32/form1.h"
#include "window/win32/registry_store.h"

// The library's default handler for an uncaught exception writes its demangled type to a console
// this program does not have, and brings the whole demangler into it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  zumaro::win32::RegistryStore store;
  return zumaro::win32::RunForm1(instance, store);
}
