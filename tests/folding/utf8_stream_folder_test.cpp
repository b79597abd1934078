#include "folding/utf8_stream_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "folding/strip_accents.h"

namespace zumaro {
namespace {

// Feeds `input` in pieces of at most `piece` bytes, as reads from a pipe would bring it.
std::string FoldInPieces(Utf8StreamFolder& folder, std::string_view input, std::size_t piece) {
  std::string output;
  while (!input.empty()) {
    const std::size_t count = std::min({piece, input.size(), folder.readCapacity()});
    std::memcpy(folder.readBuffer(), input.data(), count);
    input.remove_prefix(count);
    output += folder.fold(count);
  }
  output += folder.fold(0);
  output += folder.finish();
  return output;
}

TEST(Utf8StreamFolder, FoldsLettersSplitBetweenTwoReads) {
  const std::string text = "Élève\xC3\xC3 à Noël, \xC3";
  const std::string whole = StripAccentsUtf8(text);
  ASSERT_EQ(whole, "Eleve\xC3\xC3 a Noel, \xC3");
  for (std::size_t piece = 1; piece <= text.size(); ++piece) {
    Utf8StreamFolder folder(4);
    EXPECT_EQ(FoldInPieces(folder, text, piece), whole) << "pieces of " << piece;
  }
}

TEST(Utf8StreamFolder, FoldsDecomposedLettersSplitBetweenTwoReads) {
  const std::string text =
      "Ne\xCC\x81 e\xCC\x81\xCC\x81 Y\xCC\x88 \xCC\x81"
      "e\xCC";
  const std::string whole = StripAccentsUtf8(text);
  ASSERT_EQ(whole,
            "Ne e\xCC\x81 Y\xCC\x88 \xCC\x81"
            "e\xCC");
  for (std::size_t piece = 1; piece <= text.size(); ++piece) {
    Utf8StreamFolder folder(4);
    EXPECT_EQ(FoldInPieces(folder, text, piece), whole) << "pieces of " << piece;
  }
}

TEST(Utf8StreamFolder, StartsEachInputAfresh) {
  Utf8StreamFolder folder(8);
  EXPECT_EQ(FoldInPieces(folder, "fin \xC3", 3), "fin \xC3");
  EXPECT_EQ(FoldInPieces(folder, "\xA9t\xC3\xA9", 3), "\xA9te");
}

}  // namespace
}  // namespace zumaro
