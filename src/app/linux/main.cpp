// zumaro: the tool window for Linux desktops.
#include <xcb/xcb.h>

#include <QApplication>
#include <QCursor>
#include <QToolTip>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/linux/autostart.h"
#include "app/linux/global_shortcut.h"
#include "app/linux/single_instance.h"
#include "window/command_line.h"
#include "window/portal/portal_remote_keyboard.h"
#include "window/qt/form1.h"
#include "window/qt/qt_clipboard.h"
#include "window/qt/qt_settings_store.h"
#include "window/qt/qt_text.h"
#include "window/qt/qt_worker.h"
#include "window/texts.h"
#include "window/utf8_text.h"
#include "window/x11/x11_clipboard.h"
#include "window/x11/x11_focused_program.h"
#include "window/x11/x11_global_shortcut.h"
#include "window/x11/xcb_connection.h"
#if defined(ZUMARO_WAYLAND_CLIPBOARD)
#include "window/wayland/wayland_clipboard.h"
#include "window/wayland/wayland_focused_program.h"
#endif
#include "zumaro_version.h"

namespace {

// What `zumaro --help` says between the usage line and the commands' lines.
constexpr char kAbout[] =
    "A small window that strips the accents from the text on the clipboard.\n"
    "\n"
    "Copy a text, choose Kill (Alt+K) and paste the text without accents; Unkill (Alt+K again)\n"
    "puts the original back. A text copied with @]} at its very start is converted at once.\n"
    "Options > Texte ASCII (or --ascii on) also makes the quotes, dashes, no-break spaces, oe and\n"
    "EUR of a word processor's text plain ASCII, for mail that mangles anything else.\n"
    "Super+Shift+K runs Kill or Unkill from any program on X11, and on Wayland where the desktop\n"
    "portal offers global shortcuts (KDE Plasma); SHORTCUT under [ZUMARO] in ~/.config/PELMIRA.conf\n"
    "chooses another key, such as Meta+Shift+F12; empty turns it off.\n"
    "Super+Ctrl+K converts the text selected in the focused program in place and leaves the\n"
    "clipboard as it was, on X11 and on KDE Plasma (SELECTIONSHORTCUT chooses that key); on sway\n"
    "and GNOME, bind 'zumaro --kill-selection' to a key in the desktop's settings (GNOME asks once\n"
    "a run whether Zumaro may type in your programs).\n"
    "\n"
    "One zumaro runs on a display: starting it again brings its window to the front.\n"
    "\n"
    "On a Wayland session the window runs through XWayland, where it can follow the clipboard\n"
    "and stay above other windows; set QT_QPA_PLATFORM to choose another platform. Without the\n"
    "portal's shortcuts, bind 'zumaro --kill' to a key in the desktop's settings.\n";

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

// The Wayland clipboard's compositor went away: the program ends, once the user has been told.
void CompositorGone(zumaro::qt::Form1& form1) {
  std::fprintf(stderr, "zumaro: %s\n", qPrintable(zumaro::qt::ToQString(zumaro::texts::kCompositorGone)));
  form1.door().tellThen(zumaro::texts::kCompositorGone, [&form1] {
    form1.close();
    QCoreApplication::exit(1);
  });
}

// What the conversion of a selection in place tells: a tip by the pointer takes no focus from the
// program the text is in.
void TellByThePointer(std::u16string_view text) {
  QToolTip::showText(QCursor::pos(), zumaro::qt::ToQString(text), nullptr, {}, 8000);
}

// Says on standard error what in the command line is wrong. Returns the exit status.
int Refuse(const zumaro::CommandLine& line, const char* argument) {
  using Fault = zumaro::CommandLine::Fault;
  switch (line.fault) {
    case Fault::None:
      return 0;
    case Fault::Unknown:
      std::fprintf(stderr, "zumaro: unknown argument '%s'\nTry 'zumaro --help' for more information.\n", argument);
      break;
    case Fault::AfterAnother:
      std::fprintf(stderr, "zumaro: '%s' comes after another command; give one\n", argument);
      break;
    case Fault::WrongValue:
      std::fprintf(stderr, "zumaro: %s takes %s\nTry 'zumaro --help' for more information.\n", argument,
                   zumaro::ValuesNamed(*line.command).c_str());
      break;
  }
  return 2;
}

// What the start does alone, with no window. Returns the exit status.
int RunAlone(zumaro::StartCommand command, const std::string& value) {
  switch (command) {
    case zumaro::StartCommand::Help:
      std::printf("Usage: zumaro [%s]\n%s\n%s", zumaro::LinuxSynopsis().c_str(), kAbout, zumaro::LinuxHelp().c_str());
      return 0;
    case zumaro::StartCommand::Version:
      std::printf("zumaro %s\n", zumaro::version::kText);
      return 0;
    case zumaro::StartCommand::Autostart:
      return zumaro::app::SetAutostart(value == "on", ExecutablePath());
  }
  return 2;
}

// Shows the window and runs it until it closes: the later starts' requests and the shortcuts
// come in through its door, as its own menu's command does.
int RunWindow(zumaro::qt::Form1& form1, zumaro::SettingsStore& store, zumaro::app::Claim& claim,
              const zumaro::Request& request, zumaro::FocusedProgram* focused = nullptr) {
  zumaro::RequestDoor& door = form1.door();
  if (claim.server != nullptr) {
    zumaro::app::ServeLaterStarts(*claim.server, [&door](const zumaro::Request& asked) { door.request(asked); });
  }
  if (focused != nullptr) form1.convertSelectionWith(*focused);
  const zumaro::app::GlobalShortcuts shortcuts =
      zumaro::app::TakeGlobalShortcuts(store, door, form1, focused != nullptr);
  // `zumaro --kill-selection` with none running converts in the program the user types in: the
  // window must not take the focus from it.
  if (request.kind == zumaro::RequestKind::KillSelection) form1.setAttribute(Qt::WA_ShowWithoutActivating);
  form1.show();
  if (claim.outcome == zumaro::app::Claim::Outcome::Alone) {
    std::u16string prompt(zumaro::texts::kInstanceUnreachableStart);
    prompt += zumaro::qt::FromQString(zumaro::app::InstanceSocketPath());
    prompt += zumaro::texts::kInstanceUnreachableEnd;
    door.tell(prompt);
  }
  // `zumaro --kill` with no Zumaro running: the window has loaded, the command runs once.
  door.startedWith(request);
  const int status = QApplication::exec();
  // The socket goes with the window: a start from now on is the first.
  if (claim.server != nullptr) claim.server->close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(zumaro::FromUtf8KeepingBytes(argv[i]));
  const zumaro::CommandLine line = zumaro::ReadCommandLine(arguments, zumaro::Spelling::Linux);
  if (line.fault != zumaro::CommandLine::Fault::None) return Refuse(line, argv[line.at + 1]);
  if (const std::optional<zumaro::StartCommand> alone = line.startCommand()) return RunAlone(*alone, line.value);
  const zumaro::Request request = *line.request();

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
  zumaro::app::Claim claim = zumaro::app::ClaimDisplay(zumaro::app::InstanceSocketPath(), request);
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
    // The selection is converted in place where the compositor takes keys from a client (sway
    // and other wlroots compositors, KWin); elsewhere the door says once that it is not offered.
    // Made before the window, whose conversion uses it until the end.
    const std::unique_ptr<zumaro::wayland::WaylandFocusedProgram> focused =
        zumaro::wayland::WaylandFocusedProgram::Connect(*wayland, TellByThePointer);
    zumaro::qt::Form1 form1(*wayland, store, worker);
    wayland->onCompositorGone([&form1] { CompositorGone(form1); });
    return RunWindow(form1, store, claim, request, focused.get());
  }
#endif
  // On X11 what other programs copy is read on connections of the clipboard's own, without
  // blocking the window; on another Qt platform, or where those cannot be made, through Qt.
  std::unique_ptr<zumaro::ClipboardAdapter> clipboard;
  if (QGuiApplication::platformName() == "xcb") clipboard = zumaro::x11::X11Clipboard::Connect(worker);
  if (clipboard == nullptr) clipboard = std::make_unique<zumaro::qt::QtClipboard>();
  // The selection is converted in place where keys can be sent and selections served: on X11,
  // and from XWayland.
  // Made before the window, whose conversion uses it until the end.
  // On GNOME's Wayland session, XWayland's, the desktop's portal lends the keys for Wayland windows.
  zumaro::portal::PortalRemoteKeyboard waylandKeyboard;
  std::unique_ptr<zumaro::x11::X11FocusedProgram> focused;
  if (QGuiApplication::platformName() == "xcb") {
    focused = zumaro::x11::X11FocusedProgram::Connect(TellByThePointer);
    if (focused != nullptr && std::getenv("WAYLAND_DISPLAY") != nullptr)
      focused->typeInWaylandWindowsWith(waylandKeyboard);
  }
  zumaro::qt::Form1 form1(*clipboard, store, worker);
  if (focused != nullptr) focused->keepTimeWith(static_cast<xcb_window_t>(form1.winId()));
  return RunWindow(form1, store, claim, request, focused.get());
}
