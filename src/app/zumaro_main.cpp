// zumaro: the tool window for Linux desktops.
#include <xcb/xcb.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "window/qt/form1.h"
#include "window/qt/qt_settings_store.h"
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

  PreferXcbOnWayland();
  if (!CanOpenDisplay()) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName("zumaro");
  QApplication::setApplicationVersion(zumaro::version::kText);
  QApplication::setDesktopFileName("zumaro");

  zumaro::qt::QtSettingsStore store;
  zumaro::qt::Form1 form1(store);
  form1.show();
  return QApplication::exec();
}
