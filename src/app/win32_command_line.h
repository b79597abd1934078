#pragma once

#include "window/win32/instance_request.h"

// What Zumaro.exe's command line asks for.
namespace zumaro::app {

struct Command {
  enum class Action {
    Window,     // the window: the running one, given `request`, or a new one
    Autostart,  // /autostart on|off: the Run value, as `autostart` says
    Unknown,    // `unknown` is not understood
  };
  Action action = Action::Window;
  // /kill and /show; a start without either shows the window.
  win32::Request request = win32::Request::Show;
  bool autostart = false;
  const wchar_t* unknown = nullptr;  // one of the arguments given
};

// Reads the arguments after the program's name, argv[0]. A command is written with "/" or "--"
// and in any case, as Windows programs take them (/kill, --kill, /KILL); one at most, and the
// first argument not understood is the one named.
Command ReadCommandLine(int argc, const wchar_t* const* argv);

}  // namespace zumaro::app
