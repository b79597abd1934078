#pragma once

#include <string>
#include <string_view>

namespace zumaro {

// UTF-8 bytes from another program as the core's text. Each byte that is not part of valid
// UTF-8 becomes a lone surrogate U+DC80..U+DCFF, which no valid text holds, so that the
// folding passes it through and the exact bytes come back.
std::u16string FromUtf8KeepingBytes(std::string_view bytes);
// The inverse: U+DC80..U+DCFF become their bytes again, everything else UTF-8.
std::string ToUtf8KeepingBytes(std::u16string_view text);
// Latin-1 bytes, from owners that offer nothing else, as the core's text.
std::u16string FromLatin1(std::string_view bytes);

}  // namespace zumaro
