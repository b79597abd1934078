// zumaro: the tool window for Linux desktops.
#include <xcb/xcb.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "app/autostart.h"
#include "app/single_instance.h"
#include "window/portal/portal_global_shortcut.h"
#include "window/portal/portal_refusal_text.h"
#include "window/qt/form1.h"
#include "window/qt/qt_clipboard.h"
#include "window/qt/qt_settings_store.h"
#include "window/qt/qt_text.h"
#include "window/qt/qt_worker.h"
#include "window/texts.h"
#include "window/x11/shortcut_setting.h"
#include "window/x11/x11_clipboard.h"
#include "window/x11/x11_global_shortcut.h"
#include "window/x11/xcb_connection.h"
#if defined(ZUMARO_WAYLAND_CLIPBOARD)
#include "window/wayland/wayland_clipboard.h"
#endif
#include "zumaro_version.h"

namespace {

constexpr char kUsage[] =
    "Usage: zumaro [--kill | --show | --autostart on|off | --help | --version]\n"
    "A small window that strips the accents from the text on the clipboard.\n"
    "\n"
    "Copy a text, choose Kill (Alt+K) and paste the text without accents; Unkill (Alt+K again)\n"
    "puts the original back. A text copied with @]} at its very start is converted at once.\n"
    "Super+Shift+K runs Kill or Unkill from any program on X11, and on Wayland where the desktop\n"
    "portal offers global shortcuts (KDE Plasma); SHORTCUT under [ZUMARO] in ~/.config/PELMIRA.conf\n"
    "chooses another key, such as Meta+Shift+F12; empty turns it off.\n"
    "\n"
    "One zumaro runs on a display: starting it again brings its window to the front.\n"
    "\n"
    "On a Wayland session the window runs through XWayland, where it can follow the clipboard\n"
    "and stay above other windows; set QT_QPA_PLATFORM to choose another platform. Without the\n"
    "portal's shortcuts, bind 'zumaro --kill' to a key in the desktop's settings.\n"
    "\n"
    "      --kill           run Kill (or Unkill) in the running zumaro, as Alt+K does; start\n"
    "                       zumaro first when none runs\n"
    "      --show           bring the running zumaro's window to the front\n"
    "      --autostart on   start zumaro at login (writes ~/.config/autostart/zumaro.desktop)\n"
    "      --autostart off  no longer start it at login (removes that file)\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n";

// What the command line asks for.
struct Options {
  enum class Action { Window, Autostart };
  Action action = Action::Window;
  zumaro::app::Request request = zumaro::app::Request::Show;
  bool autostart = false;
};

// The running program's own path, which the autostart entry starts.
std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("zumaro") : path.string();
}

// Reading the clipboard in the background and staying above other windows need X11, so on a
// Wayland session the window goes through XWayland unless the user chose a platform.
void PreferXcbOnWayland() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return;
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr || (session && std::strcmp(session, "wayland") == 0);
  if (wayland && std::getenv("DISPLAY") != nullptr) setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// The window needs an X11 display (XWayland on a Wayland session); without one the platform
// plugin would abort. Says what is missing and returns false.
bool CanOpenDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && std::strcmp(platform, "xcb") != 0) return true;  // the user's choice
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) return true;  // Qt's own Wayland platform may serve
    std::fputs("zumaro: no display: DISPLAY is not set; zumaro needs an X11 display (XWayland on Wayland)\n", stderr);
    return false;
  }
  const bool opened = xcb_connection_has_error(zumaro::x11::ConnectXcb(display).get()) == 0;
  if (!opened) std::fprintf(stderr, "zumaro: cannot open the display '%s'\n", display);
  return opened;
}

// The Wayland clipboard's compositor went away: the program ends, after saying so.
void CompositorGone(zumaro::qt::Form1& form1) {
  const QString message = zumaro::qt::ToQString(zumaro::texts::kCompositorGone);
  std::fprintf(stderr, "zumaro: %s\n", qPrintable(message));
  QMessageBox::critical(&form1, zumaro::qt::ToQString(zumaro::texts::kApplicationTitle), message);
  form1.close();
  QCoreApplication::exit(1);
}

// Shows a box once the window is up and the event loop runs.
void TellLater(zumaro::qt::Form1& form1, std::u16string prompt) {
  QTimer::singleShot(0, &form1, [&form1, prompt = std::move(prompt)]() mutable { form1.tell(std::move(prompt)); });
}

// The global shortcut on a Wayland session, from the desktop portal where the desktop offers
// it; without one, the desktop's own settings bind a key to `zumaro --kill` (see the README).
void BindThroughPortal(const zumaro::ShortcutKey& key, const std::string& text, zumaro::qt::Form1& form1) {
  using Answer = zumaro::portal::PortalGlobalShortcut::Answer;
  auto* shortcut = new zumaro::portal::PortalGlobalShortcut(
      key, [&form1] { form1.command(); },
      [&form1, text](Answer answer, const QString& reason) {
        switch (answer) {
          case Answer::Bound:
            return;
          case Answer::Absent:
            std::fprintf(stderr, "zumaro: no desktop portal for global shortcuts (%s): bind %s to 'zumaro --kill'\n",
                         qPrintable(reason), text.c_str());
            return;
          case Answer::Unbound:
            std::fprintf(stderr, "zumaro: the shortcut %s is not available\n", text.c_str());
            TellLater(form1, ShortcutProblemText(zumaro::ShortcutProblem::Taken, text));
            return;
          case Answer::Refused:
            std::fprintf(stderr, "zumaro: the desktop portal refused the shortcut %s: %s\n", text.c_str(),
                         qPrintable(reason));
            TellLater(form1, zumaro::portal::PortalRefusalText(zumaro::FromUtf8KeepingBytes(text),
                                                               zumaro::qt::FromQString(reason)));
            return;
        }
      },
      &form1);
  shortcut->start();
}

// The global shortcut, as the SHORTCUT setting asks; a problem with it is told once in a box,
// and the window goes on without it.
std::unique_ptr<zumaro::x11::X11GlobalShortcut> TakeShortcut(zumaro::SettingsStore& store, zumaro::qt::Form1& form1) {
  using zumaro::x11::ShortcutProblem;
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!wayland && QGuiApplication::platformName() != "xcb") return nullptr;
  const zumaro::x11::ShortcutChoice choice = zumaro::x11::ChooseShortcut(store.read(zumaro::x11::kShortcutSetting));
  if (!choice.key) {
    if (choice.problem != ShortcutProblem::None) TellLater(form1, ShortcutProblemText(choice.problem, choice.text));
    return nullptr;
  }
  // XWayland is given the keys only while one of its windows has the focus.
  if (wayland) {
    BindThroughPortal(*choice.key, choice.text, form1);
    return nullptr;
  }
  zumaro::x11::X11GlobalShortcut::Grab grab = zumaro::x11::X11GlobalShortcut::Take(
      *choice.key, [&form1] { form1.command(); },
      [&form1, text = choice.text](ShortcutProblem problem) { TellLater(form1, ShortcutProblemText(problem, text)); });
  if (grab.shortcut == nullptr) {
    std::fprintf(stderr, "zumaro: the shortcut %s is not available\n", choice.text.c_str());
    TellLater(form1, ShortcutProblemText(grab.problem, choice.text));
  }
  return std::move(grab.shortcut);
}

// Shows the window and runs it until it closes: the later starts' requests and the shortcut
// reach it through the same entries as its own menu.
int RunWindow(zumaro::qt::Form1& form1, zumaro::SettingsStore& store, zumaro::app::Claim& claim,
              zumaro::app::Request request) {
  using zumaro::app::Request;
  if (claim.server != nullptr) {
    zumaro::app::ServeLaterStarts(*claim.server, [&form1](Request asked) {
      if (asked == Request::Kill) {
        form1.command();
      } else {
        form1.comeForward();
      }
    });
  }
  const std::unique_ptr<zumaro::x11::X11GlobalShortcut> shortcut = TakeShortcut(store, form1);
  form1.show();
  if (claim.outcome == zumaro::app::Claim::Outcome::Alone) {
    std::u16string prompt(zumaro::texts::kInstanceUnreachableStart);
    prompt += zumaro::qt::FromQString(zumaro::app::InstanceSocketPath());
    prompt += zumaro::texts::kInstanceUnreachableEnd;
    TellLater(form1, std::move(prompt));
  }
  // `zumaro --kill` with no Zumaro running: the window has loaded, the command runs once.
  if (request == Request::Kill) form1.command();
  const int status = QApplication::exec();
  // The socket goes with the window: a start from now on is the first.
  if (claim.server != nullptr) claim.server->close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool chosen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("zumaro %s\n", zumaro::version::kText);
      return 0;
    }
    const bool kill = argument == "--kill";
    const bool show = argument == "--show";
    const bool autostart = argument == "--autostart";
    if (!kill && !show && !autostart) {
      std::fprintf(stderr, "zumaro: unknown argument '%s'\nTry 'zumaro --help' for more information.\n", argv[i]);
      return 2;
    }
    if (chosen) {
      std::fprintf(stderr, "zumaro: '%s' comes after another command; give one\n", argv[i]);
      return 2;
    }
    chosen = true;
    if (autostart) {
      const std::string_view value = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
      if (value != "on" && value != "off") {
        std::fputs("zumaro: --autostart takes 'on' or 'off'\nTry 'zumaro --help' for more information.\n", stderr);
        return 2;
      }
      ++i;
      options.action = Options::Action::Autostart;
      options.autostart = value == "on";
    } else {
      options.request = kill ? zumaro::app::Request::Kill : zumaro::app::Request::Show;
    }
  }
  if (options.action == Options::Action::Autostart)
    return zumaro::app::SetAutostart(options.autostart, ExecutablePath());

  // A program that closes its end of a pipe early makes a write fail, not the window end.
  std::signal(SIGPIPE, SIG_IGN);
  PreferXcbOnWayland();
  if (!CanOpenDisplay()) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName("zumaro");
  QApplication::setApplicationVersion(zumaro::version::kText);
  QApplication::setDesktopFileName("invalid.zumaro.Zumaro");

  // Before any clipboard or window is made: a later start hands its request to the first and
  // ends, having touched neither.
  zumaro::app::Claim claim = zumaro::app::ClaimDisplay(zumaro::app::InstanceSocketPath(), options.request);
  switch (claim.outcome) {
    case zumaro::app::Claim::Outcome::HandedOver:
      return 0;
    case zumaro::app::Claim::Outcome::Unanswered:
      std::fprintf(stderr, "zumaro: %s\n", claim.failure.c_str());
      return 1;
    case zumaro::app::Claim::Outcome::Alone:
      std::fprintf(stderr, "zumaro: %s; a later start will open another window\n", claim.failure.c_str());
      break;
    case zumaro::app::Claim::Outcome::First:
      break;
  }

  zumaro::qt::QtSettingsStore store;
  zumaro::qt::QtWorker worker;
#if defined(ZUMARO_WAYLAND_CLIPBOARD)
  // Where the compositor offers it, the Wayland clipboard is followed whatever window has the
  // focus; the X11 one through XWayland only while an X11 window has it.
  if (std::unique_ptr<zumaro::wayland::WaylandClipboard> wayland = zumaro::wayland::WaylandClipboard::Connect(worker)) {
    zumaro::qt::Form1 form1(*wayland, store, worker);
    wayland->onCompositorGone([&form1] { CompositorGone(form1); });
    return RunWindow(form1, store, claim, options.request);
  }
#endif
  // On X11 what other programs copy is read on connections of the clipboard's own, without
  // blocking the window; on another Qt platform, or where those cannot be made, through Qt.
  std::unique_ptr<zumaro::ClipboardAdapter> clipboard;
  if (QGuiApplication::platformName() == "xcb") clipboard = zumaro::x11::X11Clipboard::Connect(worker);
  if (clipboard == nullptr) clipboard = std::make_unique<zumaro::qt::QtClipboard>();
  zumaro::qt::Form1 form1(*clipboard, store, worker);
  return RunWindow(form1, store, claim, options.request);
}
