#include "app/win32_command_line.h"

#include <wchar.h>

namespace zumaro::app {
namespace {

// Whether `argument` is the command `name`, written after "/" or "--", in any case.
bool Names(const wchar_t* argument, const wchar_t* name) {
  const wchar_t* after = nullptr;
  if (argument[0] == L'/') {
    after = argument + 1;
  } else if (argument[0] == L'-' && argument[1] == L'-') {
    after = argument + 2;
  }
  return after != nullptr && _wcsicmp(after, name) == 0;
}

}  // namespace

Command ReadCommandLine(int argc, const wchar_t* const* argv) {
  Command command;
  // The arguments understood, the program's name first.
  int understood = 1;
  if (argc > 1 && (Names(argv[1], L"kill") || Names(argv[1], L"show"))) {
    command.request = Names(argv[1], L"kill") ? win32::Request::Kill : win32::Request::Show;
    understood = 2;
  } else if (argc > 2 && Names(argv[1], L"autostart") &&
             (_wcsicmp(argv[2], L"on") == 0 || _wcsicmp(argv[2], L"off") == 0)) {
    command.action = Command::Action::Autostart;
    command.autostart = _wcsicmp(argv[2], L"on") == 0;
    understood = 3;
  }
  if (argc > understood) {
    command.action = Command::Action::Unknown;
    command.unknown = argv[understood];
  }
  return command;
}

}  // namespace zumaro::app
