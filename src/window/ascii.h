#pragma once

#include <string>
#include <string_view>

namespace zumaro {

// Text the program itself spells in ASCII (versions, library messages), as the core's text.
inline std::u16string FromAscii(std::string_view ascii) {
  std::u16string text;
  for (char c : ascii) text.push_back(static_cast<unsigned char>(c));
  return text;
}

}  // namespace zumaro
