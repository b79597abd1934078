#include "app/linux/global_shortcut.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/portal/portal_global_shortcuts.h"
#include "window/qt/qt_text.h"
#include "window/shortcut_setting.h"
#include "window/texts.h"
#include "window/utf8_text.h"

namespace zumaro::app {
namespace {

// One of the two keys, as its setting chose it.
struct KeyAsked {
  RequestKind kind;
  ShortcutChoice choice;
  ShortcutSettingPlace where;
  const char* command;      // what the desktop's settings bind instead: "zumaro --kill"
  const char* name;         // the portal's shortcut id begins with it
  const char* description;  // what the desktop's settings show beside the key
};

void Tell(RequestDoor& door, ShortcutProblem problem, const KeyAsked& key, std::u16string_view reason = {}) {
  if (problem == ShortcutProblem::None) return;
  // PELMIRA.conf is read as UTF-8; a byte that is not is named as it is.
  door.tell(ShortcutProblemText(problem, FromUtf8KeepingBytes(key.choice.text), key.where, reason));
}

// Where the desktop offers no portal for global shortcuts, its own settings bind the keys to
// `zumaro --kill` and `zumaro --kill-selection` (see the README).
void BindThroughPortal(const std::vector<KeyAsked>& keys, RequestDoor& door, QObject& owner) {
  using Shortcuts = portal::PortalGlobalShortcuts;
  using Answer = Shortcuts::Answer;
  if (keys.empty()) return;
  std::vector<Shortcuts::Shortcut> shortcuts;
  for (const KeyAsked& key : keys) {
    shortcuts.push_back(Shortcuts::Shortcut{
        .name = QString::fromLatin1(key.name),
        .description = QString::fromUtf8(key.description),
        .key = *key.choice.key,
        .pressed = [&door, kind = key.kind] { door.request(Request(kind)); },
        .answered =
            [&door, key](Answer answer, const QString& reason) {
              if (answer == Answer::Bound) return;
              if (answer == Answer::Unbound) {
                std::fprintf(stderr, "zumaro: the shortcut %s is not available\n", key.choice.text.c_str());
                Tell(door, ShortcutProblem::Taken, key);
              } else {
                std::fprintf(stderr, "zumaro: the desktop portal refused the shortcut %s: %s\n",
                             key.choice.text.c_str(), qPrintable(reason));
                Tell(door, ShortcutProblem::RefusedByPortal, key, qt::FromQString(reason));
              }
            }});
  }
  // The session's failure is one: told once, by the first key's setting.
  auto failed = [&door, keys](Answer answer, const QString& reason) {
    for (const KeyAsked& key : keys) {
      if (answer == Answer::Absent) {
        std::fprintf(stderr, "zumaro: no desktop portal for global shortcuts (%s): bind %s to '%s'\n",
                     qPrintable(reason), key.choice.text.c_str(), key.command);
      } else {
        std::fprintf(stderr, "zumaro: the desktop portal refused the shortcut %s: %s\n", key.choice.text.c_str(),
                     qPrintable(reason));
      }
    }
    if (answer == Answer::Refused) Tell(door, ShortcutProblem::RefusedByPortal, keys.front(), qt::FromQString(reason));
  };
  (new Shortcuts(std::move(shortcuts), failed, &owner))->start();
}

std::unique_ptr<x11::X11GlobalShortcut> Grab(const KeyAsked& key, RequestDoor& door) {
  x11::X11GlobalShortcut::Grab grab = x11::X11GlobalShortcut::Take(
      *key.choice.key, [&door, kind = key.kind] { door.request(Request(kind)); },
      [&door, key](ShortcutProblem problem) { Tell(door, problem, key); });
  if (grab.shortcut == nullptr) {
    std::fprintf(stderr, "zumaro: the shortcut %s is not available\n", key.choice.text.c_str());
    Tell(door, grab.problem, key);
  }
  return std::move(grab.shortcut);
}

}  // namespace

GlobalShortcuts TakeGlobalShortcuts(SettingsStore& store, RequestDoor& door, QObject& owner, bool selectionOffered) {
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!wayland && QGuiApplication::platformName() != "xcb") return {};
  std::vector<KeyAsked> keys{{RequestKind::Kill, ChooseShortcut(store.read(kShortcutSetting)),
                              ShortcutSettingPlace::ConfFile, "zumaro --kill", "kill", "Kill / Unkill"}};
  const std::optional<std::string> selectionSetting = store.read(kSelectionShortcutSetting);
  if (selectionOffered) {
    keys.push_back({RequestKind::KillSelection, ChooseShortcut(selectionSetting, kDefaultSelectionShortcut),
                    ShortcutSettingPlace::SelectionConfFile, "zumaro --kill-selection", "kill-selection",
                    "Kill sur place (texte sélectionné)"});
  } else if (selectionSetting && !selectionSetting->empty()) {
    door.tell(texts::kSelectionNotOffered);
  }
  std::vector<KeyAsked> chosen;
  for (const KeyAsked& key : keys) {
    if (key.choice.key) {
      chosen.push_back(key);
    } else {
      Tell(door, key.choice.problem, key);
    }
  }
  if (wayland) {
    BindThroughPortal(chosen, door, owner);
    return {};
  }
  GlobalShortcuts grabs;
  for (const KeyAsked& key : chosen) {
    (key.kind == RequestKind::Kill ? grabs.kill : grabs.selection) = Grab(key, door);
  }
  return grabs;
}

}  // namespace zumaro::app
