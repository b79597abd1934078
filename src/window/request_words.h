#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "window/request.h"

// The words a later start hands the running Zumaro over the single-instance channels (a line on
// Linux's local socket, the bytes of a WM_COPYDATA on Windows): the request's name in the
// command table (window/command_line.h), then its value after one space: "kill", "show". A
// command the start does alone has none.
namespace zumaro {

// The longest words a channel reads; every request's fit.
inline constexpr std::size_t kMostRequestWordBytes = 31;

std::string RequestWords(const Request& request);

// The request `words` are, exactly: the name of a request of the table, and one of its values
// when it takes one, in the table's own case; none for anything else.
std::optional<Request> ReadRequestWords(std::string_view words);

}  // namespace zumaro
