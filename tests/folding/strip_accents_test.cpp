#include "folding/strip_accents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "folding/accent_table.h"
#include "folding/utf8_kernels.h"
#include "utf8.h"

namespace zumaro {
namespace {

using testing::ToUtf8;

struct Folding {
  std::u16string text;
  std::u16string folded;
};

// Every character from U+00C0 to U+00FF, row by row.
const std::vector<Folding> kUpperHalf = {
    {u"ÀÁÂÃÄÅ", u"AAAAAA"}, {u"Æ", u"AE"},        {u"Ç", u"C"},         {u"ÈÉÊË", u"EEEE"}, {u"ÌÍÎÏ", u"IIII"},
    {u"Ð", u"D"},           {u"Ñ", u"N"},         {u"ÒÓÔÕÖ", u"OOOOO"}, {u"×", u"X"},       {u"Ø", u"0"},
    {u"ÙÚÛÜ", u"UUUU"},     {u"Ý", u"Y"},         {u"Þ", u"P"},         {u"ß", u"ß"},       {u"àáâãäå", u"aaaaaa"},
    {u"æ", u"ae"},          {u"ç", u"c"},         {u"èéêë", u"eeee"},   {u"ìíîï", u"iiii"}, {u"ð", u"o"},
    {u"ñ", u"n"},           {u"òóôõö", u"ooooo"}, {u"÷", u"-"},         {u"ø", u"0"},       {u"ùúûü", u"uuuu"},
    {u"ý", u"y"},           {u"þ", u"p"},         {u"ÿ", u"y"},
};

const std::vector<Folding> kMessages = {
    {u"", u""},
    {u"Élève à Noël", u"Eleve a Noel"},
    {u"ÆØÅ æøå", u"AE0A ae0a"},
    {u"3 × 4 ÷ 2", u"3 X 4 - 2"},
    {u"Ðð", u"Do"},
    {u"Straße", u"Straße"},
    {u"Œuvre", u"Œuvre"},
    {u"Ÿ ÿ", u"Ÿ y"},
    {u"1°) «€»", u"1°) «€»"},
    {u"Ça coûte 5 € à l'hôtel, n'est-ce pas ? Ελληνικά 日本語",
     u"Ca coute 5 € a l'hotel, n'est-ce pas ? Ελληνικά 日本語"},
};

TEST(StripAccents, FoldsEveryCharacterOfTheUpperHalf) {
  std::u16string covered;
  for (const auto& [text, folded] : kUpperHalf) {
    EXPECT_EQ(StripAccents(text), folded) << ToUtf8(text);
    covered += text;
  }
  ASSERT_EQ(covered.size(), 64u);
  for (char16_t c = 0xC0; c <= 0xFF; ++c) EXPECT_EQ(covered[c - 0xC0], c);
}

TEST(StripAccents, FoldsMessages) {
  for (const auto& [text, folded] : kMessages) {
    EXPECT_EQ(StripAccents(text), folded) << ToUtf8(text);
    EXPECT_EQ(reference::StripAccents(text), folded) << ToUtf8(text);
  }
}

TEST(StripAccents, KeepsEveryOtherCodeUnitIncludingSurrogates) {
  std::u16string others;
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (c < 0xC0 || c > 0xFF) others.push_back(static_cast<char16_t>(c));
  }
  // In code order, the combining marks come after U+02FF, which composes with none of them.
  EXPECT_EQ(StripAccents(others), others);
}

TEST(StripAccents, ConvertsTextsOfAnyLength) {
  for (std::size_t length : {32766u, 32767u, 32768u, 1000000u}) {
    const std::u16string text(length, u'é');
    EXPECT_EQ(StripAccents(text), std::u16string(length, u'e'));
  }
  const std::u16string doubled(40000, u'æ');
  EXPECT_EQ(StripAccents(doubled).size(), 80000u);
}

TEST(StripAccentsUtf8, AgreesWithTheUtf16Folding) {
  std::vector<Folding> all = kUpperHalf;
  all.insert(all.end(), kMessages.begin(), kMessages.end());
  for (const auto& [text, folded] : all) {
    EXPECT_EQ(StripAccentsUtf8(ToUtf8(text)), ToUtf8(folded)) << ToUtf8(text);
    EXPECT_EQ(reference::StripAccentsUtf8(ToUtf8(text)), ToUtf8(folded)) << ToUtf8(text);
  }
}

TEST(StripAccentsUtf8, PassesInvalidBytesThrough) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xC3", "\xC3"},  // lead byte at the very end
      {"a\xC3"
       "b",
       "a\xC3"
       "b"},  // lead byte without its trail
      {"\xC3\xC3\xA9",
       "\xC3"
       "e"},                     // a lone lead byte, then é
      {"\xA9\xA9", "\xA9\xA9"},  // stray trail bytes
      {"\xE0\xC3\x80",
       "\xE0"
       "A"},                     // a broken three-byte sequence, then À
      {"\xC1\x89", "\xC1\x89"},  // overlong encoding of 'I'
      {std::string("\xFF\xFE\x00\xC3\x89", 5), std::string("\xFF\xFE\x00"
                                                           "E",
                                                           4)},  // bytes never valid, a NUL
  };
  for (const auto& [bytes, folded] : cases) {
    EXPECT_EQ(StripAccentsUtf8(bytes), folded);
    EXPECT_EQ(reference::StripAccentsUtf8(bytes), folded);
  }
}

// Random texts of every length up to 200 from a few units, with the place of their first unit
// moved too: the block loops must match the plain loops at every length and alignment.
template <typename Text>
std::vector<Text> RandomTexts(const Text& units, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Text> texts;
  for (int round = 0; round < 3000; ++round) {
    Text text(1 + random() % 8, units[0]);  // shifts the rest against the allocation's alignment
    const std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) text += units[random() % units.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

TEST(StripAccents, FastPathMatchesTheReference) {
  const std::u16string units =
      u"aZeY @]}\n\u00BF\u00C0\u00C6\u00DF\u00E9\u00E6\u00FF\u0100\u0152\u3042\u0301\u0308\u033F\u0340\xD800\xDC00";
  for (const std::u16string& text : RandomTexts(units, 20021905)) {
    ASSERT_EQ(StripAccents(text), reference::StripAccents(text)) << ToUtf8(text);
  }
}

}  // namespace

namespace utf8_kernels {
void PrintTo(const Loop& loop, std::ostream* os) { *os << loop.name; }
}  // namespace utf8_kernels

namespace {

// Every loop StripAccentsUtf8 may choose, checked wherever the processor can run it.
class Utf8LoopTest : public ::testing::TestWithParam<utf8_kernels::Loop> {};

// Both buffers hold exactly the text, so that the sanitizer build catches a step past them.
void ExpectLoopMatchesTheReference(const utf8_kernels::Loop& loop, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    const auto in = std::make_unique<char[]>(text.size());
    const auto out = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), in.get());
    const std::size_t written = loop.fold(in.get(), text.size(), out.get());
    ASSERT_EQ(std::string(out.get(), written), reference::StripAccentsUtf8(text)) << ::testing::PrintToString(text);
  }
}

TEST_P(Utf8LoopTest, MatchesTheReferenceWithinTheInputsSize) {
  if (!GetParam().runsHere()) GTEST_SKIP() << "this processor cannot run it";
  // Lead bytes with trail bytes that fold to one letter, to two (Æ) or stay (ß), alone or at
  // ends; combining marks after letters they compose with, after others, and twice.
  const std::string bytes =
      "aZ @\n\xC3\xC3\x80\xA9\x86\x9F\xBF\xC0\xE3\x81\x82\xCC"
      "eAYy\xCC\x81\xA7\x88\x8A";
  ExpectLoopMatchesTheReference(GetParam(), RandomTexts(bytes, 19052002));
}

// Text as most of it is, ASCII and letters that fold to one letter, with now and then a mark,
// a letter folded otherwise or a stray byte: a loop's way for plain blocks meets each of them
// at every place of a block, its first and last bytes included.
TEST_P(Utf8LoopTest, MatchesTheReferenceOnMostlyPlainText) {
  if (!GetParam().runsHere()) GTEST_SKIP() << "this processor cannot run it";
  const std::vector<std::string> plain = {"a", "Z", " ", "e", "\xC3\xA9", "\xC3\x80", "\xC3\xA7", "\xC3\x9C"};
  const std::vector<std::string> rare = {"\xCC\x81", "\xCC\x88", "\xC3\x86", "\xC3\xA6", "\xC3\x9F",
                                         "\xC3\xBF", "\xC3\xB8", "\xC3\x97", "\xC3\xB7", "\xC3\xB0",
                                         "\xCC",     "\xC3",     "\xA9"};
  std::mt19937 random(20021905);
  std::vector<std::string> texts;
  for (int round = 0; round < 3000; ++round) {
    std::string text(1 + random() % 8, 'a');
    for (std::size_t pieces = random() % 150; pieces > 0; --pieces) {
      text += random() % 40 == 0 ? rare[random() % rare.size()] : plain[random() % plain.size()];
    }
    texts.push_back(std::move(text));
  }
  // And each rare piece at every place of the first blocks, after a letter and before a long
  // plain text.
  std::string plainText;
  while (plainText.size() < 160) plainText += plain[plainText.size() % plain.size()];
  for (const std::string& piece : rare) {
    for (std::size_t at = 0; at < 100; ++at) texts.push_back(std::string(at, 'a') + piece + plainText);
  }
  ExpectLoopMatchesTheReference(GetParam(), texts);
}

INSTANTIATE_TEST_SUITE_P(StripAccentsUtf8, Utf8LoopTest, ::testing::ValuesIn(utf8_kernels::Loops()),
                         [](const ::testing::TestParamInfo<utf8_kernels::Loop>& loop) { return loop.param.name; });

// A letter written as a plain letter and a combining mark (U+0300..U+036F).
const std::vector<Folding> kDecomposed = {
    {u"e\u0301le\u0300ve a\u0300 Noe\u0308l", u"eleve a Noel"},
    {u"C\u0327a c\u0327a", u"Ca ca"},
    {u"A\u030A y\u0308 Y\u0301 n\u0303 O\u0302", u"A y Y n O"},
    // Compositions outside the table stay: Ÿ is U+0178, ẽ U+1EBD, ǹ U+01F9.
    {u"Y\u0308 e\u0303 n\u0300 x\u0301", u"Y\u0308 e\u0303 n\u0300 x\u0301"},
    // Only the first mark goes; a mark after a folded letter or alone stays.
    {u"e\u0301\u0301 \u00E9\u0301 \u0301e", u"e\u0301 e\u0301 \u0301e"},
};

TEST(StripAccents, FoldsDecomposedLettersLikePrecomposedOnes) {
  for (const auto& [text, folded] : kDecomposed) {
    EXPECT_EQ(StripAccents(text), folded) << ToUtf8(text);
    EXPECT_EQ(reference::StripAccents(text), folded) << ToUtf8(text);
    EXPECT_EQ(StripAccentsUtf8(ToUtf8(text)), ToUtf8(folded)) << ToUtf8(text);
    EXPECT_EQ(reference::StripAccentsUtf8(ToUtf8(text)), ToUtf8(folded)) << ToUtf8(text);
  }
  // Every decomposition of the table, checked against its precomposed letter.
  for (const Decomposition& d : kDecompositions) {
    const std::u16string pair = {static_cast<char16_t>(d.base), static_cast<char16_t>(d.mark)};
    EXPECT_EQ(StripAccents(pair), StripAccents(std::u16string(1, static_cast<char16_t>(d.letter)))) << ToUtf8(pair);
  }
}

}  // namespace
}  // namespace zumaro
