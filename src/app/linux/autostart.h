#pragma once

#include <string>

// `zumaro --autostart on|off`: the user's XDG autostart entry, which desktops read at login.
namespace zumaro::app {

// $XDG_CONFIG_HOME/autostart/zumaro.desktop, by default under ~/.config.
std::string AutostartEntryPath();

// The entry's Exec line for `executable`, quoted as desktop entries quote a path that has
// spaces or other reserved characters; empty for a path that cannot be written there.
std::string AutostartExec(const std::string& executable);

// Writes the entry (on) or removes it (off), and says on standard output what was done, or on
// standard error what failed. Returns the exit status.
int SetAutostart(bool on, const std::string& executable);

}  // namespace zumaro::app
