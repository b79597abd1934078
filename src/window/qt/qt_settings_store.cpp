#include "window/qt/qt_settings_store.h"

#include <QStringList>
#include <cstdio>

#include "window/failure.h"
#include "window/qt/qt_text.h"

namespace zumaro::qt {

QtSettingsStore::QtSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication, QString()) {
  settings_.beginGroup(kSettingsSection);
}

void QtSettingsStore::flush() {
  settings_.sync();
  // A file that could not be read (FormatError) is written over all the same; only a file that
  // cannot be written fails the save.
  if (settings_.status() == QSettings::AccessError) {
    std::fprintf(stderr, "zumaro: cannot save the window's placement in %s\n", qPrintable(settings_.fileName()));
    throw Failure(FromQString(settings_.fileName()));
  }
}

std::optional<std::string> QtSettingsStore::read(const std::string& key) {
  const QVariant value = settings_.value(QString::fromStdString(key));
  if (!value.isValid()) return std::nullopt;
  // The file format reads an unquoted "1545,5" as a list: put the decimal comma back.
  if (value.userType() == QMetaType::QStringList) return value.toStringList().join(',').toStdString();
  return value.toString().toStdString();
}

void QtSettingsStore::write(const std::string& key, const std::string& value) {
  settings_.setValue(QString::fromStdString(key), QString::fromStdString(value));
}

}  // namespace zumaro::qt
