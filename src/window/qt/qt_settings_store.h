#pragma once

#include <QSettings>

#include "window/settings_store.h"

namespace zumaro::qt {

// The placement in $XDG_CONFIG_HOME/PELMIRA.conf, group [ZUMARO].
class QtSettingsStore : public SettingsStore {
 public:
  QtSettingsStore();

  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& value) override;
  void flush() override;

 private:
  QSettings settings_;
};

}  // namespace zumaro::qt
