#include "window/utf8_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "folding/strip_accents.h"

namespace zumaro {
namespace {

TEST(Utf8Text, DecodesValidText) {
  EXPECT_EQ(FromUtf8KeepingBytes("Élève à Noël \xF0\x9F\x98\x80"), u"Élève à Noël \U0001F600");
  EXPECT_EQ(ToUtf8KeepingBytes(u"Élève à Noël \U0001F600"), "Élève à Noël \xF0\x9F\x98\x80");
}

// Invalid bytes of every kind come back exactly, through decoding, folding and encoding.
TEST(Utf8Text, KeepsInvalidBytesThroughTheFolding) {
  const std::vector<std::string> cases = {
      "a\xFF"
      "b",                            // never valid
      "\xC3",                         // lead byte at the end
      "\xC3\x28",                     // lead byte without its trail
      "\xC0\xAF \xE0\x80\xAF",        // overlong
      "\xED\xA0\x80",                 // an encoded surrogate
      "\xF4\x90\x80\x80",             // past U+10FFFF
      "\x80\xBF",                     // stray trail bytes
      "\xE9t\xE9 \xC3\xA9t\xC3\xA9",  // Latin-1 beside UTF-8
  };
  for (const std::string& bytes : cases) {
    const std::u16string text = FromUtf8KeepingBytes(bytes);
    EXPECT_EQ(ToUtf8KeepingBytes(text), bytes) << ::testing::PrintToString(bytes);
    EXPECT_EQ(ToUtf8KeepingBytes(StripAccents(text)), StripAccentsUtf8(bytes)) << ::testing::PrintToString(bytes);
  }
}

// Any bytes, valid or not, in runs of any length, come back exactly.
TEST(Utf8Text, KeepsAnyBytesExactly) {
  const std::vector<std::string> pieces = {"a",    "texte ", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE2\x82\xAC",
                                           "\xFF", "\x80",   "\xC3",     "\xED\xA0\x80",     "\n"};
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
    EXPECT_EQ(ToUtf8KeepingBytes(FromUtf8KeepingBytes(bytes)), bytes) << ::testing::PrintToString(bytes);
  }
  EXPECT_EQ(FromUtf8KeepingBytes("\xF0\x9F\x98\x80\xF0\x9F\x98\x80").size(), 4u);
}

}  // namespace
}  // namespace zumaro
