#include "folding/utf8_stream_folder.h"

#include "folding/accent_table.h"
#include "folding/strip_accents.h"

namespace zumaro {
namespace {
constexpr char kLeadOfFoldable = static_cast<char>(kUtf8Lead);
}

Utf8StreamFolder::Utf8StreamFolder(std::size_t chunkSize)
    : chunkSize_(chunkSize), input_(chunkSize + 1), output_(chunkSize + 1) {}

std::string_view Utf8StreamFolder::fold(std::size_t count) {
  std::size_t ready = held_ + count;
  held_ = 0;
  if (ready > 0 && input_[ready - 1] == kLeadOfFoldable) {
    --ready;
    held_ = 1;
  }
  const std::size_t written = StripAccentsUtf8(input_.data(), ready, output_.data());
  if (held_ != 0) input_[0] = kLeadOfFoldable;
  return {output_.data(), written};
}

std::string_view Utf8StreamFolder::finish() {
  const std::size_t held = held_;
  held_ = 0;
  return {input_.data(), held};
}

}  // namespace zumaro
