#include "app/linux/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <cstdlib>

namespace zumaro::app {
namespace {

constexpr char kEntryName[] = "zumaro.desktop";

// The characters a desktop entry's Exec argument may hold only between double quotes.
bool IsReserved(char c) {
  static constexpr char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
  for (const char reserved : kReserved) {
    if (reserved != '\0' && c == reserved) return true;
  }
  return false;
}

}  // namespace

std::string AutostartEntryPath() {
  std::string config;
  // XDG's base directory rules ignore a relative XDG_CONFIG_HOME.
  if (const char* home = std::getenv("XDG_CONFIG_HOME"); home != nullptr && home[0] == '/') {
    config = home;
  } else {
    config = QDir::homePath().toStdString() + "/.config";
  }
  return config + "/autostart/" + kEntryName;
}

std::string AutostartExec(const std::string& executable) {
  bool quoted = false;
  for (const char c : executable) {
    // A line end or a control character cannot be written in an entry at all.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return {};
    if (IsReserved(c)) quoted = true;
  }
  std::string argument;
  for (const char c : executable) {
    if (c == '%') {
      argument += "%%";  // not a field code
    } else if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      argument += '\\';
      argument += c;
    } else {
      argument += c;
    }
  }
  if (quoted) argument = '"' + argument + '"';
  // The value is itself a string in which a backslash is written twice.
  std::string value;
  for (const char c : argument) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

int SetAutostart(bool on, const std::string& executable) {
  const QString path = QString::fromStdString(AutostartEntryPath());
  if (!on) {
    if (!QFileInfo::exists(path)) {
      std::printf("zumaro: autostart was already off: %s does not exist\n", qPrintable(path));
      return 0;
    }
    QFile entry(path);
    if (!entry.remove()) {
      std::fprintf(stderr, "zumaro: cannot remove %s: %s\n", qPrintable(path), qPrintable(entry.errorString()));
      return 1;
    }
    std::printf("zumaro: autostart off: removed %s\n", qPrintable(path));
    return 0;
  }

  const std::string exec = AutostartExec(executable);
  if (exec.empty()) {
    std::fprintf(stderr, "zumaro: cannot start '%s' from a desktop entry: its path holds a line end\n",
                 executable.c_str());
    return 1;
  }
  const QString folder = QFileInfo(path).path();
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "zumaro: cannot make the folder %s\n", qPrintable(folder));
    return 1;
  }
  const std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Zumaro\n"
      "Comment=Strips the accents from the text on the clipboard\n"
      "Comment[fr]=Supprime les accents du texte copié dans le presse-papiers\n"
      "Exec=" +
      exec +
      "\n"
      "Icon=zumaro\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  // Written whole or not at all: a desktop never reads half an entry.
  QSaveFile entry(path);
  if (!entry.open(QIODevice::WriteOnly) || entry.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !entry.commit()) {
    std::fprintf(stderr, "zumaro: cannot write %s: %s\n", qPrintable(path), qPrintable(entry.errorString()));
    return 1;
  }
  std::printf("zumaro: autostart on: wrote %s, which starts %s at login\n", qPrintable(path), executable.c_str());
  return 0;
}

}  // namespace zumaro::app
