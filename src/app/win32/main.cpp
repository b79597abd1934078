// Zumaro.exe: the tool window for Windows.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/autostart.h"
#include "app/win32/global_shortcut.h"
#include "app/win32/single_instance.h"
#include "window/command_line.h"
#include "window/texts.h"
#include "window/win32/form1.h"
#include "window/win32/message_box.h"
#include "window/win32/registry_store.h"
#include "window/win32/system_error.h"
#include "window/win32/win32_text.h"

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

namespace texts = zumaro::texts;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using zumaro::MessageIcon;
  using zumaro::app::SessionClaim;
  using zumaro::win32::ShowWindowlessBox;
  std::vector<std::u16string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.push_back(zumaro::win32::FromWide(__wargv[i]));
  const zumaro::CommandLine line = zumaro::ReadCommandLine(arguments, zumaro::Spelling::Windows);
  if (line.fault != zumaro::CommandLine::Fault::None) {
    ShowWindowlessBox(
        std::u16string(texts::kUnknownArgumentStart) + arguments[line.at] + std::u16string(texts::kUnknownArgumentEnd),
        MessageIcon::Critical);
    return 2;
  }
  if (line.startCommand() == zumaro::StartCommand::Autostart) {
    const zumaro::app::AutostartOutcome outcome = zumaro::app::SetAutostart(line.value == "on");
    ShowWindowlessBox(outcome.said, outcome.done ? MessageIcon::Information : MessageIcon::Critical);
    return outcome.done ? 0 : 1;
  }
  const zumaro::Request request = *line.request();

  // Before form1 and its clipboard are made: a later start hands its request to the first and
  // ends, having touched neither.
  const SessionClaim claim = zumaro::app::ClaimSession(request);
  switch (claim.outcome) {
    case SessionClaim::Outcome::HandedOver:
      return 0;
    case SessionClaim::Outcome::Unanswered:
      ShowWindowlessBox(texts::kInstanceUnanswered, MessageIcon::Critical);
      return 1;
    case SessionClaim::Outcome::Alone:
    case SessionClaim::Outcome::First:
      break;
  }

  zumaro::win32::RegistryStore store;
  // The mutex is held until the window has gone: a start from then on is the first.
  return zumaro::win32::RunForm1(
      instance, store,
      [&](zumaro::win32::Form1& form1) {
        zumaro::RequestDoor& door = form1.door();
        if (claim.outcome == SessionClaim::Outcome::Alone) {
          door.tell(std::u16string(texts::kInstanceUnreachableStart) +
                    zumaro::win32::FromWide(zumaro::app::kSessionMutexName) +
                    std::u16string(texts::kInstanceUnreachableEnd) + u" " +
                    zumaro::win32::SystemErrorText(claim.error));
        }
        zumaro::app::TakeHotKeys(form1, store);
        // `Zumaro.exe /kill` with none running: the window has loaded, the command runs once.
        door.startedWith(request);
        // The selection is converted in the program the user works in, which keeps the focus.
      },
      request.kind != zumaro::RequestKind::KillSelection);
}
