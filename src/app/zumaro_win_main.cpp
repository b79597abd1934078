// Zumaro.exe: the tool window for Windows.
#include <windows.h>

#include <cstdlib>

#include "window/failure.h"
#include "window/texts.h"
#include "window/win32/form1.h"
#include "window/win32/registry_store.h"
#include "window/win32/win32_text.h"

// The library's default handler for an uncaught exception writes its demangled type to a console
// this program does not have, and brings the whole demangler into it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    zumaro::win32::RegistryStore store;
    zumaro::win32::Form1 form1(instance, store);
    form1.show();
    return form1.run();
  } catch (const zumaro::Failure& failure) {
    const std::wstring prompt =
        zumaro::win32::Wide(std::u16string(zumaro::texts::kCannotStart) + failure.description());
    MessageBoxW(nullptr, prompt.c_str(), zumaro::win32::Wide(zumaro::texts::kApplicationTitle).c_str(),
                MB_OK | MB_ICONERROR);
    return 1;
  }
}
