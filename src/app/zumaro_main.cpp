// zumaro: the tool window for Linux desktops.
#include <xcb/xcb.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "window/qt/form1.h"
#include "window/qt/qt_clipboard.h"
#include "window/qt/qt_settings_store.h"
#include "window/qt/qt_text.h"
#include "window/qt/qt_worker.h"
#include "window/texts.h"
#if defined(ZUMARO_WAYLAND_CLIPBOARD)
#include "window/wayland/wayland_clipboard.h"
#endif
#include "zumaro_version.h"

namespace {

constexpr char kUsage[] =
    "Usage: zumaro [--help | --version]\n"
    "A small window that strips the accents from the text on the clipboard.\n"
    "\n"
    "Copy a text, choose Kill (Alt+K) and paste the text without accents; Unkill (Alt+K again)\n"
    "puts the original back. A text copied with @]} at its very start is converted at once.\n"
    "\n"
    "On a Wayland session the window runs through XWayland, where it can follow the clipboard\n"
    "and stay above other windows; set QT_QPA_PLATFORM to choose another platform.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n";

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
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool opened = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!opened) std::fprintf(stderr, "zumaro: cannot open the display '%s'\n", display);
  return opened;
}

#if defined(ZUMARO_WAYLAND_CLIPBOARD)
// Runs the Wayland clipboard's events from Qt's event loop; a compositor that goes away ends
// the program, after saying so.
void FollowWaylandClipboard(zumaro::wayland::WaylandClipboard& clipboard, zumaro::qt::Form1& form1) {
  auto* notifier = new QSocketNotifier(clipboard.fd(), QSocketNotifier::Read, &form1);
  QObject::connect(notifier, &QSocketNotifier::activated, &form1, [&clipboard, &form1, notifier] {
    if (clipboard.dispatch()) return;
    notifier->setEnabled(false);
    const QString message = zumaro::qt::ToQString(zumaro::texts::kCompositorGone);
    std::fprintf(stderr, "zumaro: %s\n", qPrintable(message));
    QMessageBox::critical(&form1, zumaro::qt::ToQString(zumaro::texts::kApplicationTitle), message);
    form1.close();
    QCoreApplication::exit(1);
  });
}
#endif

}  // namespace

int main(int argc, char** argv) {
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
    std::fprintf(stderr, "zumaro: unknown argument '%s'\nTry 'zumaro --help' for more information.\n", argv[i]);
    return 2;
  }

  // A program that closes its end of a pipe early makes a write fail, not the window end.
  std::signal(SIGPIPE, SIG_IGN);
  PreferXcbOnWayland();
  if (!CanOpenDisplay()) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName("zumaro");
  QApplication::setApplicationVersion(zumaro::version::kText);
  QApplication::setDesktopFileName("zumaro");

  zumaro::qt::QtSettingsStore store;
  zumaro::qt::QtWorker worker;
#if defined(ZUMARO_WAYLAND_CLIPBOARD)
  // Where the compositor offers it, the Wayland clipboard is followed whatever window has the
  // focus; the X11 one through XWayland only while an X11 window has it.
  if (std::unique_ptr<zumaro::wayland::WaylandClipboard> wayland = zumaro::wayland::WaylandClipboard::Connect(worker)) {
    zumaro::qt::Form1 form1(*wayland, store, worker);
    FollowWaylandClipboard(*wayland, form1);
    form1.show();
    return QApplication::exec();
  }
#endif
  // On X11 what other programs copy is read on a connection of its own, without blocking the
  // window.
  std::unique_ptr<zumaro::x11::X11ClipboardReader> reader;
  if (QGuiApplication::platformName() == "xcb") reader = zumaro::x11::X11ClipboardReader::Connect(worker);
  zumaro::qt::QtClipboard clipboard(reader.get());
  zumaro::qt::Form1 form1(clipboard, store, worker);
  form1.show();
  return QApplication::exec();
}
