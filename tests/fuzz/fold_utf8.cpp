// Every UTF-8 loop this processor runs, and the stream folder under any chunking, against the
// plain reference loop: the accent table's folding, and mail-safe text's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "folding/strip_accents.h"
#include "folding/utf8_kernels.h"
#include "folding/utf8_stream_folder.h"

namespace {

void CheckStream(std::string_view text, std::size_t piece, zumaro::Folding folding, const std::string& expected) {
  zumaro::Utf8StreamFolder folder(64, folding);
  std::string streamed;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t count = std::min(piece, rest.size());
    std::memcpy(folder.readBuffer(), rest.data(), count);
    rest.remove_prefix(count);
    streamed += folder.fold(count);
  }
  streamed += folder.finish();
  if (streamed != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the stream's piece size; the rest is the text.
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string expected = zumaro::reference::StripAccentsUtf8(text);
  const std::string plain = zumaro::reference::StripAccentsUtf8(text, zumaro::Folding::Ascii);

  // Buffers of exactly the room each loop is given.
  const auto in = std::make_unique<char[]>(text.size() + 1);
  const auto out = std::make_unique<char[]>(text.size() + 1);
  const auto ascii = std::make_unique<char[]>(zumaro::MostAsciiBytes(text.size()) + 1);
  std::memcpy(in.get(), text.data(), text.size());
  for (const zumaro::utf8_kernels::Loop& loop : zumaro::utf8_kernels::Loops()) {
    if (!loop.runsHere()) continue;
    const std::size_t written = loop.fold(in.get(), text.size(), out.get());
    if (std::string_view(out.get(), written) != expected) std::abort();
    zumaro::ascii_utf8::Carry carry;
    std::size_t used = 0;
    const std::size_t made = loop.asciiStep(out.get(), written, ascii.get(), carry, true, used);
    if (std::string_view(ascii.get(), made) != plain || used != written) std::abort();
  }

  CheckStream(text, piece, zumaro::Folding::AccentTable, expected);
  CheckStream(text, piece, zumaro::Folding::Ascii, plain);
  return 0;
}
