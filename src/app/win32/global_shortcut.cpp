#include "app/win32/global_shortcut.h"

#include <optional>
#include <string>
#include <string_view>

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

// Takes the key `setting` names (`byDefault` when absent) for `kind`; a problem is told.
void TakeHotKey(win32::Form1& form1, SettingsStore& store, RequestKind kind, const char* setting,
                std::string_view byDefault, ShortcutSettingPlace place) {
  const ShortcutChoice choice = ChooseShortcut(store.read(setting), byDefault);
  ShortcutProblem problem = choice.problem;
  DWORD error = ERROR_SUCCESS;
  if (choice.key) {
    const std::optional<win32::HotKey> hotKey = win32::ToHotKey(*choice.key);
    if (!hotKey) {
      problem = ShortcutProblem::NotOnKeyboard;
    } else if ((error = form1.takeHotKey(kind, hotKey->modifiers, hotKey->virtualKey)) != ERROR_SUCCESS) {
      problem = error == ERROR_HOTKEY_ALREADY_REGISTERED ? ShortcutProblem::Taken : ShortcutProblem::RefusedByWindows;
    }
  }
  if (problem == ShortcutProblem::None) return;
  form1.door().tell(ShortcutProblemText(
      problem, Named(choice.text), place,
      problem == ShortcutProblem::RefusedByWindows ? win32::SystemErrorText(error) : std::u16string()));
}

}  // namespace

void TakeHotKeys(win32::Form1& form1, SettingsStore& store) {
  TakeHotKey(form1, store, RequestKind::Kill, kShortcutSetting, kDefaultShortcut, ShortcutSettingPlace::Registry);
  TakeHotKey(form1, store, RequestKind::KillSelection, kSelectionShortcutSetting, kDefaultSelectionShortcut,
             ShortcutSettingPlace::SelectionRegistry);
}

}  // namespace zumaro::app
