// Zumaro.exe: the tool window for Windows.
#include <windows.h>

#include "window/win32/form1.h"
#include "window/win32/registry_store.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  zumaro::win32::RegistryStore store;
  zumaro::win32::Form1 form1(instance, store);
  form1.show();
  return form1.run();
}
