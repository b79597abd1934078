#include "app/win32/global_shortcut.h"

#include <optional>
#include <string>

#include "window/shortcut_setting.h"
#include "window/win32/hot_key.h"
#include "window/win32/system_error.h"

namespace zumaro::app {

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
      problem, choice.text, ShortcutSettingPlace::Registry,
      problem == ShortcutProblem::RefusedByWindows ? win32::SystemErrorText(error) : std::u16string()));
}

}  // namespace zumaro::app
