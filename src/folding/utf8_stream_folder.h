#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zumaro {

// Folds UTF-8 that arrives in pieces, in constant memory: the bytes that end one piece and may
// fold with what follows (a lead byte, a letter before a combining mark) wait for the next, so a
// letter split between two reads still folds.
class Utf8StreamFolder {
 public:
  explicit Utf8StreamFolder(std::size_t chunkSize = 128 * 1024);

  // Where the next read goes, and how many bytes it may take.
  char* readBuffer() { return input_.data() + held_; }
  std::size_t readCapacity() const { return chunkSize_; }

  // Folds the `count` bytes just read into readBuffer(); the view stays valid until the next call.
  std::string_view fold(std::size_t count);

  // Ends one input: gives back whatever was held for the next piece.
  std::string_view finish();

 private:
  static constexpr std::size_t kMostHeld = 2;
  std::size_t chunkSize_;
  std::size_t held_ = 0;
  std::vector<char> input_;
  std::vector<char> output_;
};

}  // namespace zumaro
