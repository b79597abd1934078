#include "folding/utf8_stream_folder.h"

#include <algorithm>

#include "folding/accent_table.h"
#include "folding/strip_accents.h"

namespace zumaro {
namespace {

constexpr bool IsLead(char b) { return b == static_cast<char>(kUtf8Lead) || b == static_cast<char>(kUtf8MarkLead); }
constexpr bool TakesMarks(char b) {
  const auto letter = static_cast<unsigned char>(b);
  return letter < kMarksAfter.size() && kMarksAfter[letter] != 0;
}

// How many bytes at the end of `bytes` may fold with what comes next: a lead byte waits for its
// trail, and a letter (with the mark's lead byte after it) for a combining mark.
std::size_t WaitingAtEnd(const std::vector<char>& bytes, std::size_t size) {
  if (size == 0) return 0;
  const char last = bytes[size - 1];
  if (last == static_cast<char>(kUtf8MarkLead) && size >= 2 && TakesMarks(bytes[size - 2])) return 2;
  return IsLead(last) || TakesMarks(last) ? 1 : 0;
}

}  // namespace

Utf8StreamFolder::Utf8StreamFolder(std::size_t chunkSize)
    : chunkSize_(chunkSize), input_(chunkSize + kMostHeld), output_(chunkSize + kMostHeld) {}

std::string_view Utf8StreamFolder::fold(std::size_t count) {
  const std::size_t read = held_ + count;
  held_ = WaitingAtEnd(input_, read);
  const std::size_t ready = read - held_;
  const std::size_t written = StripAccentsUtf8(input_.data(), ready, output_.data());
  std::copy(input_.begin() + static_cast<std::ptrdiff_t>(ready), input_.begin() + static_cast<std::ptrdiff_t>(read),
            input_.begin());
  return {output_.data(), written};
}

std::string_view Utf8StreamFolder::finish() {
  const std::size_t held = held_;
  held_ = 0;
  return {input_.data(), held};
}

}  // namespace zumaro
