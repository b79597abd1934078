// Zumaro.exe: the tool window for Windows.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/win32_autostart.h"
#include "app/win32_command_line.h"
#include "app/win32_single_instance.h"
#include "window/shortcut_setting.h"
#include "window/texts.h"
#include "window/win32/form1.h"
#include "window/win32/hot_key.h"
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

namespace {

using zumaro::win32::Form1;
namespace texts = zumaro::texts;

// A sentence from its parts.
std::u16string Joined(std::initializer_list<std::u16string_view> parts) {
  std::u16string sentence;
  for (const std::u16string_view part : parts) sentence.append(part.data(), part.size());
  return sentence;
}

// A box of its own, for what is said before the window or without it.
void Tell(std::u16string_view prompt, UINT icon) {
  MessageBoxW(nullptr, zumaro::win32::Wide(prompt).c_str(), zumaro::win32::Wide(texts::kApplicationTitle).c_str(),
              MB_OK | icon);
}

// The global hotkey, as the SHORTCUT setting asks; a problem with it is told once in a box, and
// the window goes on without it.
void TakeHotKey(Form1& form1, zumaro::SettingsStore& store) {
  using zumaro::ShortcutProblem;
  const zumaro::ShortcutChoice choice = zumaro::ChooseShortcut(store.read(zumaro::kShortcutSetting));
  ShortcutProblem problem = choice.problem;
  DWORD error = ERROR_SUCCESS;
  if (choice.key) {
    const std::optional<zumaro::win32::HotKey> hotKey = zumaro::win32::ToHotKey(*choice.key);
    if (!hotKey) {
      problem = ShortcutProblem::NotOnKeyboard;
    } else if ((error = form1.takeHotKey(hotKey->modifiers, hotKey->virtualKey)) != ERROR_SUCCESS) {
      problem = error == ERROR_HOTKEY_ALREADY_REGISTERED ? ShortcutProblem::Taken : ShortcutProblem::Refused;
    }
  }
  if (problem == ShortcutProblem::None) return;
  // The key's name as the registry holds it, in UTF-16 again.
  std::wstring name(choice.text.size(), L'\0');
  name.resize(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, choice.text.data(), static_cast<int>(choice.text.size()),
                                                   name.data(), static_cast<int>(name.size()))));
  const std::u16string named = zumaro::win32::FromWide(name);
  form1.messageBox(problem == ShortcutProblem::Refused
                       ? Joined({texts::kShortcutStart, named, texts::kShortcutRefusedByWindows,
                                 zumaro::win32::SystemErrorText(error), texts::kShortcutSettingInRegistry})
                       : ShortcutProblemText(problem, named, texts::kShortcutSettingInRegistry),
                   zumaro::MessageIcon::Critical, texts::kApplicationTitle);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using zumaro::app::Command;
  using zumaro::app::SessionClaim;
  const Command command = zumaro::app::ReadCommandLine(__argc, __wargv);
  switch (command.action) {
    case Command::Action::Unknown:
      Tell(Joined({texts::kUnknownArgumentStart, zumaro::win32::FromWide(command.unknown), texts::kUnknownArgumentEnd}),
           MB_ICONERROR);
      return 2;
    case Command::Action::Autostart: {
      const zumaro::app::AutostartOutcome outcome = zumaro::app::SetAutostart(command.autostart);
      Tell(outcome.said, outcome.done ? MB_ICONINFORMATION : MB_ICONERROR);
      return outcome.done ? 0 : 1;
    }
    case Command::Action::Window:
      break;
  }

  // Before form1 and its clipboard are made: a later start hands its request to the first and
  // ends, having touched neither.
  const SessionClaim claim = zumaro::app::ClaimSession(command.request);
  switch (claim.outcome) {
    case SessionClaim::Outcome::HandedOver:
      return 0;
    case SessionClaim::Outcome::Unanswered:
      Tell(texts::kInstanceUnanswered, MB_ICONERROR);
      return 1;
    case SessionClaim::Outcome::Alone:
    case SessionClaim::Outcome::First:
      break;
  }

  zumaro::win32::RegistryStore store;
  // The mutex is held until the window has gone: a start from then on is the first.
  return zumaro::win32::RunForm1(instance, store, [&](Form1& form1) {
    if (claim.outcome == SessionClaim::Outcome::Alone) {
      form1.messageBox(
          Joined({texts::kInstanceUnreachableStart, zumaro::win32::FromWide(zumaro::app::kSessionMutexName),
                  texts::kInstanceUnreachableEnd, u" ", zumaro::win32::SystemErrorText(claim.error)}),
          zumaro::MessageIcon::Critical, texts::kApplicationTitle);
    }
    TakeHotKey(form1, store);
    // `Zumaro.exe /kill` with none running: the window has loaded, the command runs once.
    if (command.request == zumaro::win32::Request::Kill) form1.command();
  });
}
