#include "window/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zumaro {
namespace {

using Fault = CommandLine::Fault;

// What a command line asks for, as a test writes it.
struct Asked {
  Fault fault = Fault::None;
  std::size_t at = 0;
  std::optional<Request> request;
  std::optional<StartCommand> alone;
  std::string value;
};

Asked Requested(RequestKind kind, std::string value = {}) {
  return {.fault = Fault::None, .at = 0, .request = Request(kind, value), .alone = {}, .value = value};
}
Asked Alone(StartCommand command, std::string value = {}) {
  return {.fault = Fault::None, .at = 0, .request = {}, .alone = command, .value = std::move(value)};
}
Asked Refused(Fault fault, std::size_t at) {
  return {.fault = fault, .at = at, .request = {}, .alone = {}, .value = {}};
}

struct LineCase {
  const char* name;
  Spelling spelling;
  std::vector<std::u16string> arguments;  // after the program's name
  Asked asked;
};

TEST(CommandLineTest, ReadsOneCommandInEachProgramsSpellingOrSaysWhichArgumentIsWrong) {
  constexpr Spelling kLinux = Spelling::Linux;
  constexpr Spelling kWindows = Spelling::Windows;
  const LineCase cases[] = {
      {"nothing shows the window", kLinux, {}, Requested(RequestKind::Show)},
      {"nothing shows the window", kWindows, {}, Requested(RequestKind::Show)},
      {"--kill", kLinux, {u"--kill"}, Requested(RequestKind::Kill)},
      {"--kill", kWindows, {u"--kill"}, Requested(RequestKind::Kill)},
      {"/kill", kWindows, {u"/kill"}, Requested(RequestKind::Kill)},
      {"/kill is not zumaro's", kLinux, {u"/kill"}, Refused(Fault::Unknown, 0)},
      {"/KILL in any case", kWindows, {u"/KILL"}, Requested(RequestKind::Kill)},
      {"--KiLL in any case", kWindows, {u"--KiLL"}, Requested(RequestKind::Kill)},
      {"--KILL is not zumaro's", kLinux, {u"--KILL"}, Refused(Fault::Unknown, 0)},
      {"--kill-selection", kLinux, {u"--kill-selection"}, Requested(RequestKind::KillSelection)},
      {"/Kill-Selection", kWindows, {u"/Kill-Selection"}, Requested(RequestKind::KillSelection)},
      {"--kill-selection is no value of --kill", kLinux, {u"--kill", u"-selection"}, Refused(Fault::Unknown, 1)},
      {"--show", kLinux, {u"--show"}, Requested(RequestKind::Show)},
      {"/show", kWindows, {u"/show"}, Requested(RequestKind::Show)},
      {"--ascii on", kLinux, {u"--ascii", u"on"}, Requested(RequestKind::Ascii, "on")},
      {"/ascii Off", kWindows, {u"/ascii", u"Off"}, Requested(RequestKind::Ascii, "off")},
      {"--ascii without its value", kLinux, {u"--ascii"}, Refused(Fault::WrongValue, 0)},
      {"--ascii 1 is not a command's value", kLinux, {u"--ascii", u"1"}, Refused(Fault::WrongValue, 0)},
      {"--autostart on", kLinux, {u"--autostart", u"on"}, Alone(StartCommand::Autostart, "on")},
      {"--autostart off", kLinux, {u"--autostart", u"off"}, Alone(StartCommand::Autostart, "off")},
      {"/autostart on", kWindows, {u"/autostart", u"on"}, Alone(StartCommand::Autostart, "on")},
      {"/autostart OFF", kWindows, {u"/autostart", u"OFF"}, Alone(StartCommand::Autostart, "off")},
      {"--autostart OFF is not zumaro's", kLinux, {u"--autostart", u"OFF"}, Refused(Fault::WrongValue, 0)},
      {"--autostart maybe", kLinux, {u"--autostart", u"maybe"}, Refused(Fault::WrongValue, 0)},
      {"/autostart oui", kWindows, {u"/autostart", u"oui"}, Refused(Fault::WrongValue, 0)},
      {"--autostart without its value", kLinux, {u"--autostart"}, Refused(Fault::WrongValue, 0)},
      {"/autostart without its value", kWindows, {u"/autostart"}, Refused(Fault::WrongValue, 0)},
      {"a command as the value", kLinux, {u"--autostart", u"--help"}, Refused(Fault::WrongValue, 0)},
      {"unknown", kLinux, {u"--bogus"}, Refused(Fault::Unknown, 0)},
      {"unknown", kWindows, {u"/tuer"}, Refused(Fault::Unknown, 0)},
      {"a word without dashes", kLinux, {u"kill"}, Refused(Fault::Unknown, 0)},
      {"a word without a slash", kWindows, {u"kill"}, Refused(Fault::Unknown, 0)},
      {"one dash", kWindows, {u"-kill"}, Refused(Fault::Unknown, 0)},
      {"a command after another", kLinux, {u"--kill", u"--show"}, Refused(Fault::AfterAnother, 1)},
      {"a command after another", kWindows, {u"/kill", u"/show"}, Refused(Fault::AfterAnother, 1)},
      {"the same command twice", kLinux, {u"--kill", u"--kill"}, Refused(Fault::AfterAnother, 1)},
      {"a word after a command", kLinux, {u"--kill", u"x"}, Refused(Fault::Unknown, 1)},
      {"a word after a command and its value", kWindows, {u"/autostart", u"on", u"x"}, Refused(Fault::Unknown, 2)},
      {"--help", kLinux, {u"--help"}, Alone(StartCommand::Help)},
      {"--version", kLinux, {u"--version"}, Alone(StartCommand::Version)},
      {"--help after a command answers", kLinux, {u"--kill", u"--help"}, Alone(StartCommand::Help)},
      {"--version after a value answers", kLinux, {u"--autostart", u"on", u"--version"}, Alone(StartCommand::Version)},
      {"--help after an unknown argument", kLinux, {u"--bogus", u"--help"}, Refused(Fault::Unknown, 0)},
      {"--help is not Zumaro.exe's", kWindows, {u"--help"}, Refused(Fault::Unknown, 0)},
      {"/version is not Zumaro.exe's", kWindows, {u"/version"}, Refused(Fault::Unknown, 0)},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << (c.spelling == kLinux ? " (zumaro)" : " (Zumaro.exe)"));
    const CommandLine line = ReadCommandLine(c.arguments, c.spelling);
    EXPECT_EQ(line.fault, c.asked.fault);
    if (line.fault != Fault::None) {
      EXPECT_EQ(line.at, c.asked.at);
    }
    EXPECT_EQ(line.request(), c.asked.request);
    EXPECT_EQ(line.startCommand(), c.asked.alone);
    EXPECT_EQ(line.value, c.asked.value);
  }
}

TEST(CommandLineTest, ACommandWithAWrongValueNamesTheValuesItTakes) {
  const CommandLine line = ReadCommandLine(std::vector<std::u16string>{u"--autostart", u"peut-être"}, Spelling::Linux);
  ASSERT_NE(line.command, nullptr);
  EXPECT_EQ(ValuesNamed(*line.command), "'on' or 'off'");
}

TEST(CommandLineTest, ZumarosUsageListsEveryCommandWithItsHelp) {
  EXPECT_EQ(LinuxSynopsis(),
            "--kill | --kill-selection | --show | --ascii on|off | --autostart on|off | --help | --version");
  for (const CommandRow& command : Commands()) {
    SCOPED_TRACE(std::string(command.name));
    EXPECT_NE(command.help.find("--" + std::string(command.name)), std::string_view::npos);
    EXPECT_TRUE(command.help.ends_with('\n'));
  }
}

}  // namespace
}  // namespace zumaro
