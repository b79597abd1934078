#include "folding/utf8_stream_folder.h"

#include <algorithm>

#include "folding/accent_table.h"
#include "folding/strip_accents.h"
#include "folding/utf8_kernels.h"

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

Utf8StreamFolder::Utf8StreamFolder(std::size_t chunkSize, Folding folding)
    : chunkSize_(chunkSize), folding_(folding), input_(chunkSize + kMostHeld) {
  if (folding_ == Folding::Ascii) {
    folded_.resize(kMostHeldForAscii + chunkSize + kMostHeld);
    output_.resize(MostAsciiBytes(folded_.size()));
  } else {
    output_.resize(chunkSize + kMostHeld);
  }
}

std::string_view Utf8StreamFolder::fold(std::size_t count) {
  const std::size_t read = held_ + count;
  held_ = WaitingAtEnd(input_, read);
  const std::size_t ready = read - held_;
  char* const folded = folding_ == Folding::Ascii ? folded_.data() + heldForAscii_ : output_.data();
  const std::size_t written = StripAccentsUtf8(input_.data(), ready, folded);
  std::copy(input_.begin() + static_cast<std::ptrdiff_t>(ready), input_.begin() + static_cast<std::ptrdiff_t>(read),
            input_.begin());
  if (folding_ == Folding::Ascii) return toPlainAscii(written, false);
  return {output_.data(), written};
}

std::string_view Utf8StreamFolder::finish() {
  const std::size_t held = held_;
  held_ = 0;
  if (folding_ == Folding::AccentTable) return {input_.data(), held};
  // What the table's folding held is not folded by it: the step still sees it.
  std::copy(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(held), folded_.begin() + heldForAscii_);
  const std::string_view last = toPlainAscii(held, true);
  carry_ = {};
  return last;
}

std::string_view Utf8StreamFolder::toPlainAscii(std::size_t count, bool last) {
  static const ascii_utf8::StepFunction step = utf8_kernels::ChosenLoop().asciiStep;
  const std::size_t size = heldForAscii_ + count;
  std::size_t used = 0;
  const std::size_t written = step(folded_.data(), size, output_.data(), carry_, last, used);
  heldForAscii_ = size - used;
  std::copy(folded_.begin() + static_cast<std::ptrdiff_t>(used), folded_.begin() + static_cast<std::ptrdiff_t>(size),
            folded_.begin());
  return {output_.data(), written};
}

}  // namespace zumaro
