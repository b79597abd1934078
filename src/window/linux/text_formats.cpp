#include "window/linux/text_formats.h"

#include <memory>
#include <new>

#include "window/utf8_text.h"

namespace zumaro {

void DecodeOnWorker(Worker& worker, std::string bytes, TextEncoding encoding,
                    std::function<void(std::optional<std::u16string> text)> decoded) {
  struct Decoding {
    std::string bytes;
    std::optional<std::u16string> text;
  };
  auto decoding = std::make_shared<Decoding>(Decoding{std::move(bytes), std::nullopt});
  worker.run(
      [decoding, encoding] {
        try {
          decoding->text =
              encoding == TextEncoding::Latin1 ? FromLatin1(decoding->bytes) : FromUtf8KeepingBytes(decoding->bytes);
        } catch (const std::bad_alloc&) {
          // Told as a text too large.
        }
        decoding->bytes = std::string();
      },
      [decoding, decoded = std::move(decoded)] { decoded(std::move(decoding->text)); });
}

}  // namespace zumaro
