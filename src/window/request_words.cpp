#include "window/request_words.h"

#include <algorithm>
#include <variant>

#include "window/command_line.h"

namespace zumaro {

std::string RequestWords(const Request& request) {
  for (const CommandRow& row : Commands()) {
    const RequestKind* kind = std::get_if<RequestKind>(&row.does);
    if (kind == nullptr || *kind != request.kind) continue;
    std::string words(row.name);
    if (!row.values.empty()) words.append(" ").append(request.value);
    return words;
  }
  return {};
}

std::optional<Request> ReadRequestWords(std::string_view words) {
  if (words.size() > kMostRequestWordBytes) return std::nullopt;
  const std::size_t space = words.find(' ');
  const std::string_view name = words.substr(0, space);
  for (const CommandRow& row : Commands()) {
    const RequestKind* kind = std::get_if<RequestKind>(&row.does);
    if (kind == nullptr || row.name != name) continue;
    if (row.values.empty()) {
      if (space != std::string_view::npos) return std::nullopt;
      return Request(*kind);
    }
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view value = words.substr(space + 1);
    if (std::find(row.values.begin(), row.values.end(), value) == row.values.end()) return std::nullopt;
    return Request(*kind, std::string(value));
  }
  return std::nullopt;
}

}  // namespace zumaro
