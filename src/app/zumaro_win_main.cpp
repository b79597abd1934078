// Zumaro.exe: the tool window for Windows.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "window/win32/form1.h"
#include "window/win32/registry_store.h"

// The library's default handler for an uncaught exception writes its demangled type to a console
// this program does not have, and brings the whole demangler into it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The library reports a string too long, a position out of range or a null string through
// functions whose one file brings every standard exception type and, with them, a second string
// implementation: some 85 KiB of this program. Thrown from here, they are the same failures to
// the code that catches them: std::bad_alloc for memory, a std::exception with the library's
// words otherwise.
namespace {

class LibraryFault : public std::exception {
 public:
  explicit LibraryFault(const char* what) : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;
};

}  // namespace

namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char* what) { throw LibraryFault(what); }
void __throw_logic_error(const char* what) { throw LibraryFault(what); }
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryFault(format); }
}  // namespace std

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  zumaro::win32::RegistryStore store;
  return zumaro::win32::RunForm1(instance, store);
}
