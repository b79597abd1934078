#include "app/win32/global_shortcut.h"

#include <optional>
#include <string>

#include "window/shortcut_setting.h"
#include "window/win32/hot_key.h"
#include "window/win32/system_error.h"
#include "window/win32/win32_text.h"

namespace zumaro::app {
namespace {

// The key's name as the registry holds it, in UTF-16 again. UTF-8 never takes more units in
// UTF-16 than it has bytes.
std::u16string Named(const std::string& text) {
  std::wstring name(text.size(), L'\0');
  name.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                           name.data(), static_cast<int>(name.size()))));
  return win32::FromWide(name);
}

}  // namespace

void TakeHotKey(win32::Form1& form1, SettingsStore& store) {
  const ShortcutChoice choice = ChooseShortcut(store.read(kShortcutSetting));
  ShortcutProblem problem = choice.problem;
  DWORD error = ERROR_SUCCESS;
  if (choice.key) {
    const std::optional<win32::HotKey> hotKey = win32::ToHotKey(*choice.key);
    if (!hotKey) {
      problem = ShortcutProblem::NotOnKeyboard;
    } else if ((error = form1.takeHotKey(hotKey->modifiers, hotKey->virtualKey)) != ERROR_SUCCESS) {
      problem = error == ERROR_HOTKEY_ALREADY_REGISTERED ? ShortcutProblem::Taken : ShortcutProblem::RefusedByWindows;
    }
  }
  if (problem == ShortcutProblem::None) return;
  form1.door().tell(ShortcutProblemText(
      problem, Named(choice.text), ShortcutSettingPlace::Registry,
      problem == ShortcutProblem::RefusedByWindows ? win32::SystemErrorText(error) : std::u16string()));
}

}  // namespace zumaro::app
