#pragma once

#include "window/settings_store.h"

namespace zumaro::win32 {

// The placement under HKEY_CURRENT_USER\Software\PELMIRA\ZUMARO, as REG_SZ values.
class RegistryStore : public SettingsStore {
 public:
  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& value) override;
};

}  // namespace zumaro::win32
