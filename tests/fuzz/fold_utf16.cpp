// The UTF-16 folding of the window against the plain reference loop, on any code units: the
// accent table's folding, and mail-safe text's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "folding/strip_accents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  if (zumaro::StripAccents(text) != zumaro::reference::StripAccents(text)) std::abort();
  if (zumaro::StripAccents(text, zumaro::Folding::Ascii) !=
      zumaro::reference::StripAccents(text, zumaro::Folding::Ascii)) {
    std::abort();
  }
  return 0;
}
