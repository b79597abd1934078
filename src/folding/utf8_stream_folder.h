#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "folding/ascii_utf8.h"
#include "folding/strip_accents.h"

namespace zumaro {

// Folds UTF-8 that arrives in pieces, in constant memory: the bytes that end one piece and may
// fold with what follows (a lead byte, a letter before a combining mark) wait for the next, so a
// letter split between two reads still folds. Mail-safe text's step after the accent table
// holds back what it needs the next piece for in the same way.
class Utf8StreamFolder {
 public:
  explicit Utf8StreamFolder(std::size_t chunkSize = 128 * 1024, Folding folding = Folding::AccentTable);

  // Where the next read goes, and how many bytes it may take.
  char* readBuffer() { return input_.data() + held_; }
  std::size_t readCapacity() const { return chunkSize_; }

  // Folds the `count` bytes just read into readBuffer(); the view stays valid until the next call.
  std::string_view fold(std::size_t count);

  // Ends one input: gives back whatever was held for the next piece.
  std::string_view finish();

 private:
  static constexpr std::size_t kMostHeld = 2;
  // A space and the character after it, cut short.
  static constexpr std::size_t kMostHeldForAscii = 8;

  // Mail-safe text's step on the `count` bytes the accent table's folding left in folded_, after
  // those it held from before.
  std::string_view toPlainAscii(std::size_t count, bool last);

  std::size_t chunkSize_;
  Folding folding_;
  std::size_t held_ = 0;
  std::vector<char> input_;
  std::vector<char> output_;
  // Mail-safe text: the accent table's folding, and what its step holds back at its start.
  std::vector<char> folded_;
  std::size_t heldForAscii_ = 0;
  ascii_utf8::Carry carry_;
};

}  // namespace zumaro
