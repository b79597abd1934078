#pragma once

#include "window/settings_store.h"

namespace zumaro::win32 {

// The placement and the shortcut under HKEY_CURRENT_USER\Software\PELMIRA\ZUMARO, as REG_SZ
// values; read as UTF-8.
class RegistryStore : public SettingsStore {
 public:
  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& value) override;
};

}  // namespace zumaro::win32
