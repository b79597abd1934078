#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "window/request.h"

// Every command a start of Zumaro takes, on Linux (zumaro) and on Windows (Zumaro.exe), in one
// table: its name, the values it takes, whether the running Zumaro is handed it or the start
// does it alone, and what `zumaro --help` says of it. The command line is read from it, and the
// words a later start hands the running Zumaro come from it (window/request_words.h).
namespace zumaro {

// What a start does by itself before it ends, reaching no running Zumaro.
enum class StartCommand { Autostart, Help, Version };

// How each program's command line spells a command.
enum class Spelling {
  Linux,    // zumaro: "--kill", "--autostart on", exactly so
  Windows,  // Zumaro.exe: "/kill" or "--kill", the name and its value in any case: "/autostart OFF"
};

struct CommandRow {
  std::string_view name;
  // The values one of which follows the command; none for a command without a value.
  std::span<const std::string_view> values;
  // Handed to the running Zumaro, which is started first when none runs; or done by the start.
  std::variant<RequestKind, StartCommand> does;
  // Answered as soon as it is read, whatever follows it (--help, --version).
  bool atOnce = false;
  // Zumaro.exe takes it too; zumaro takes every command.
  bool onWindows = true;
  // Its lines in `zumaro --help`, each ended by a line end.
  std::string_view help;
};

// The table, in the order `zumaro --help` lists it.
std::span<const CommandRow> Commands();

// What a command line asks for.
struct CommandLine {
  enum class Fault {
    None,
    Unknown,       // the argument `at` is no command of this program's
    AfterAnother,  // the argument `at` is a second command: a start takes one at most
    WrongValue,    // the argument `at` is a command whose value is missing or not one it takes
  };
  Fault fault = Fault::None;
  std::size_t at = 0;
  // The command given, or the one whose value is wrong; none for a line without one, which
  // shows the window.
  const CommandRow* command = nullptr;
  // Its value, as the table writes it ("off" for "OFF").
  std::string value;

  // What the running Zumaro is handed: the command's request, or Show for a line without a
  // command; none for a fault or a command the start does alone.
  std::optional<Request> request() const;
  // The command the start does alone; none otherwise.
  std::optional<StartCommand> startCommand() const;
};

// Reads the arguments after the program's name, left to right, as `spelling` writes them.
CommandLine ReadCommandLine(std::span<const std::u16string> arguments, Spelling spelling);

// zumaro's commands as its usage line lists them: "--kill | --show | --autostart on|off | ...".
std::string LinuxSynopsis();
// Their lines in `zumaro --help`, in the table's order.
std::string LinuxHelp();
// The values a command takes, as zumaro names them when one is missing: "'on' or 'off'".
std::string ValuesNamed(const CommandRow& command);

}  // namespace zumaro
