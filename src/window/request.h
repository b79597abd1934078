#pragma once

#include <string>
#include <utility>

namespace zumaro {

// What the running Zumaro is asked to do, from any entry: its menu, the global shortcut, a later
// start, or the first start's own command line.
enum class RequestKind {
  Show,   // the window comes to the front
  Kill,   // the menu's command (mnuZUMARO, Alt+K): Kill, or Unkill while a conversion is pending
  Ascii,  // the mail-safe option (mnuASCII) turned "on" or "off"
  // The text selected in the focused program is replaced by its converted form, in place.
  KillSelection,
};

struct Request {
  explicit Request(RequestKind kind, std::string value = {}) : kind(kind), value(std::move(value)) {}

  RequestKind kind;
  // For a request that takes a value, one of those its row of the command table lists
  // (window/command_line.h); empty for the others.
  std::string value;
  bool operator==(const Request&) const = default;
};

}  // namespace zumaro
