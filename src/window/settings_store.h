#pragma once

#include <optional>
#include <string>

namespace zumaro {

inline constexpr char kSettingsApplication[] = "PELMIRA";
inline constexpr char kSettingsSection[] = "ZUMARO";

// The per-user store of the placement, under kSettingsApplication and kSettingsSection.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::string> read(const std::string& key) = 0;
  // Either may throw zumaro::Failure with a description for the user; the window closes all
  // the same.
  virtual void write(const std::string& key, const std::string& value) = 0;
  // Makes sure what was written is kept.
  virtual void flush() {}
};

}  // namespace zumaro
