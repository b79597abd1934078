#include "window/command_line.h"

#include <algorithm>

namespace zumaro {
namespace {

constexpr std::string_view kOnOff[] = {"on", "off"};

// Names and values in small letters: a Windows command line's are compared in any case.
constexpr CommandRow kCommands[] = {
    {.name = "kill",
     .values = {},
     .does = RequestKind::Kill,
     .help = "      --kill           run Kill (or Unkill) in the running zumaro, as Alt+K does; start\n"
             "                       zumaro first when none runs\n"},
    {.name = "kill-selection",
     .values = {},
     .does = RequestKind::KillSelection,
     .help = "      --kill-selection replace the text selected in the focused program by its converted\n"
             "                       form, leaving the clipboard as it was; start zumaro first when\n"
             "                       none runs\n"},
    {.name = "show",
     .values = {},
     .does = RequestKind::Show,
     .help = "      --show           bring the running zumaro's window to the front\n"},
    {.name = "ascii",
     .values = kOnOff,
     .does = RequestKind::Ascii,
     .help = "      --ascii on       make converted texts plain ASCII for mail (quotes, dashes, oe, EUR...),\n"
             "                       in the running zumaro and from now on\n"
             "      --ascii off      convert with the accent table alone (the default)\n"},
    {.name = "autostart",
     .values = kOnOff,
     .does = StartCommand::Autostart,
     .help = "      --autostart on   start zumaro at login (writes ~/.config/autostart/zumaro.desktop)\n"
             "      --autostart off  no longer start it at login (removes that file)\n"},
    {.name = "help",
     .values = {},
     .does = StartCommand::Help,
     .atOnce = true,
     .onWindows = false,
     .help = "      --help           display this help and exit\n"},
    {.name = "version",
     .values = {},
     .does = StartCommand::Version,
     .atOnce = true,
     .onWindows = false,
     .help = "      --version        output version information and exit\n"},
};

// Whether `written` is the table's `word`, in any case when `anyCase`.
bool Spells(std::u16string_view written, std::string_view word, bool anyCase) {
  if (written.size() != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char16_t c = written[i];
    if (anyCase && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// The command `argument` names in this spelling; null for none.
const CommandRow* Find(std::u16string_view argument, Spelling spelling) {
  std::u16string_view name;
  if (argument.starts_with(u"--")) {
    name = argument.substr(2);
  } else if (spelling == Spelling::Windows && argument.starts_with(u'/')) {
    name = argument.substr(1);
  } else {
    return nullptr;
  }
  for (const CommandRow& row : kCommands) {
    if (spelling == Spelling::Windows && !row.onWindows) continue;
    if (Spells(name, row.name, spelling == Spelling::Windows)) return &row;
  }
  return nullptr;
}

CommandLine Faulty(CommandLine::Fault fault, std::size_t at) {
  CommandLine line;
  line.fault = fault;
  line.at = at;
  return line;
}

}  // namespace

std::span<const CommandRow> Commands() { return kCommands; }

std::optional<Request> CommandLine::request() const {
  if (fault != Fault::None) return std::nullopt;
  if (command == nullptr) return Request(RequestKind::Show);
  if (const RequestKind* kind = std::get_if<RequestKind>(&command->does)) return Request(*kind, value);
  return std::nullopt;
}

std::optional<StartCommand> CommandLine::startCommand() const {
  if (fault != Fault::None || command == nullptr) return std::nullopt;
  if (const StartCommand* alone = std::get_if<StartCommand>(&command->does)) return *alone;
  return std::nullopt;
}

CommandLine ReadCommandLine(std::span<const std::u16string> arguments, Spelling spelling) {
  const bool anyCase = spelling == Spelling::Windows;
  CommandLine line;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const CommandRow* command = Find(arguments[at], spelling);
    if (command == nullptr) return Faulty(CommandLine::Fault::Unknown, at);
    if (command->atOnce) {
      CommandLine answered;
      answered.command = command;
      return answered;
    }
    if (line.command != nullptr) return Faulty(CommandLine::Fault::AfterAnother, at);
    line.command = command;
    if (command->values.empty()) continue;
    // The argument after the command is its value, whatever it is.
    const std::size_t valueAt = at + 1;
    const auto value =
        valueAt < arguments.size()
            ? std::find_if(command->values.begin(), command->values.end(),
                           [&](std::string_view known) { return Spells(arguments[valueAt], known, anyCase); })
            : command->values.end();
    if (value == command->values.end()) {
      CommandLine wrong = Faulty(CommandLine::Fault::WrongValue, at);
      wrong.command = command;
      return wrong;
    }
    line.value = *value;
    at = valueAt;
  }
  return line;
}

std::string LinuxSynopsis() {
  std::string synopsis;
  for (const CommandRow& row : kCommands) {
    if (!synopsis.empty()) synopsis += " | ";
    synopsis.append("--").append(row.name);
    for (std::size_t i = 0; i < row.values.size(); ++i) synopsis.append(i == 0 ? " " : "|").append(row.values[i]);
  }
  return synopsis;
}

std::string LinuxHelp() {
  std::string help;
  for (const CommandRow& row : kCommands) help += row.help;
  return help;
}

std::string ValuesNamed(const CommandRow& command) {
  std::string named;
  for (std::size_t i = 0; i < command.values.size(); ++i) {
    if (i > 0) named += i + 1 == command.values.size() ? " or " : ", ";
    named.append("'").append(command.values[i]).append("'");
  }
  return named;
}

}  // namespace zumaro
