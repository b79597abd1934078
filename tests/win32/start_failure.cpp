// Zumaro's start on Windows, made to fail after its window was made: its settings cannot be
// read. drive_zumaro checks that the box telling so stays until the user dismisses it.
#include <windows.h>

#include <optional>
#include <string>

#include "window/failure.h"
#include "window/settings_store.h"
#include "window/win32/form1.h"

namespace {

class UnreadableStore : public zumaro::SettingsStore {
 public:
  std::optional<std::string> read(const std::string& /*key*/) override {
    throw zumaro::Failure(u"réglages illisibles");
  }
  void write(const std::string& /*key*/, const std::string& /*value*/) override {
    throw zumaro::Failure(u"réglages illisibles");
  }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  UnreadableStore store;
  return zumaro::win32::RunForm1(instance, store);
}
