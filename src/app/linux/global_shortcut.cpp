#include "app/linux/global_shortcut.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "window/portal/portal_global_shortcut.h"
#include "window/qt/qt_text.h"
#include "window/shortcut_setting.h"
#include "window/texts.h"
#include "window/utf8_text.h"

namespace zumaro::app {
namespace {

Request Kill() { return Request(RequestKind::Kill); }

void Tell(RequestDoor& door, ShortcutProblem problem, const std::string& key, std::u16string_view reason = {},
          ShortcutSettingPlace where = ShortcutSettingPlace::ConfFile) {
  if (problem == ShortcutProblem::None) return;
  // PELMIRA.conf is read as UTF-8; a byte that is not is named as it is.
  door.tell(ShortcutProblemText(problem, FromUtf8KeepingBytes(key), where, reason));
}

// Where the desktop offers no portal for global shortcuts, its own settings bind a key to
// `zumaro --kill` (see the README).
void BindThroughPortal(const ShortcutKey& key, const std::string& text, RequestDoor& door, QObject& owner) {
  using Answer = portal::PortalGlobalShortcut::Answer;
  auto* shortcut = new portal::PortalGlobalShortcut(
      key, [&door] { door.request(Kill()); },
      [&door, text](Answer answer, const QString& reason) {
        switch (answer) {
          case Answer::Bound:
            return;
          case Answer::Absent:
            std::fprintf(stderr, "zumaro: no desktop portal for global shortcuts (%s): bind %s to 'zumaro --kill'\n",
                         qPrintable(reason), text.c_str());
            return;
          case Answer::Unbound:
            std::fprintf(stderr, "zumaro: the shortcut %s is not available\n", text.c_str());
            Tell(door, ShortcutProblem::Taken, text);
            return;
          case Answer::Refused:
            std::fprintf(stderr, "zumaro: the desktop portal refused the shortcut %s: %s\n", text.c_str(),
                         qPrintable(reason));
            Tell(door, ShortcutProblem::RefusedByPortal, text, qt::FromQString(reason));
            return;
        }
      },
      &owner);
  shortcut->start();
}

}  // namespace

std::unique_ptr<x11::X11GlobalShortcut> TakeGlobalShortcut(SettingsStore& store, RequestDoor& door, QObject& owner) {
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!wayland && QGuiApplication::platformName() != "xcb") return nullptr;
  const ShortcutChoice choice = ChooseShortcut(store.read(kShortcutSetting));
  if (!choice.key) {
    Tell(door, choice.problem, choice.text);
    return nullptr;
  }
  if (wayland) {
    BindThroughPortal(*choice.key, choice.text, door, owner);
    return nullptr;
  }
  x11::X11GlobalShortcut::Grab grab = x11::X11GlobalShortcut::Take(
      *choice.key, [&door] { door.request(Kill()); },
      [&door, text = choice.text](ShortcutProblem problem) { Tell(door, problem, text); });
  if (grab.shortcut == nullptr) {
    std::fprintf(stderr, "zumaro: the shortcut %s is not available\n", choice.text.c_str());
    Tell(door, grab.problem, choice.text);
  }
  return std::move(grab.shortcut);
}

std::unique_ptr<x11::X11GlobalShortcut> TakeSelectionShortcut(SettingsStore& store, RequestDoor& door, bool offered) {
  const std::optional<std::string> setting = store.read(kSelectionShortcutSetting);
  if (!offered) {
    if (setting && !setting->empty()) door.tell(texts::kSelectionNotOffered);
    return nullptr;
  }
  const ShortcutChoice choice = ChooseShortcut(setting, kDefaultSelectionShortcut);
  constexpr ShortcutSettingPlace kWhere = ShortcutSettingPlace::SelectionConfFile;
  if (!choice.key) {
    Tell(door, choice.problem, choice.text, {}, kWhere);
    return nullptr;
  }
  x11::X11GlobalShortcut::Grab grab = x11::X11GlobalShortcut::Take(
      *choice.key, [&door] { door.request(Request(RequestKind::KillSelection)); },
      [&door, text = choice.text](ShortcutProblem problem) { Tell(door, problem, text, {}, kWhere); });
  if (grab.shortcut == nullptr) {
    std::fprintf(stderr, "zumaro: the shortcut %s is not available\n", choice.text.c_str());
    Tell(door, grab.problem, choice.text, {}, kWhere);
  }
  return std::move(grab.shortcut);
}

}  // namespace zumaro::app
