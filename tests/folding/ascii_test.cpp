// Mail-safe text: the accent table's folding, then plain ASCII wherever a plain form exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "folding/strip_accents.h"
#include "folding/utf8_kernels.h"
#include "folding/utf8_stream_folder.h"
#include "utf8.h"

namespace zumaro {
namespace {

using testing::ToUtf8;

struct Case {
  std::u16string text;
  std::u16string plain;
};

const std::vector<Case> kCases = {
    // Letters: ligatures, ß, and the Latin letters beyond the table, precomposed.
    {u"Œuvre, cœur, sœur", u"OEuvre, coeur, soeur"},
    {u"Straße STRAẞE", u"Strasse STRASSE"},
    {u"Š š Ž ž Ÿ", u"S s Z z Y"},
    {u"ą ć ę ł ń ś ź ż Ł", u"a c e l n s z z L"},
    {u"č ř š ů ő ű ș ț ğ ı ş", u"c r s u o u s t g i s"},
    {u"đ ħ ŧ Đ Ħ Ŧ ƒ", u"d h t D H T f"},
    {u"ﬁ ﬂ ﬀ ﬃ ﬄ ĳ Ĳ ǆ", u"fi fl ff ffi ffl ij IJ dz"},
    {u"ệ ǘ ḱ", u"e u k"},
    // The table still gives its own answers, also through a decomposition.
    {u"Ø ø ð Ð × ÷ Æ Ǿ Ǣ", u"0 0 o D X - AE 0 AE"},
    // Decomposed letters: every mark after a Latin letter goes; after anything else it stays.
    {u"c\u030C e\u0323\u0302 l\u0301 ł\u0301 s\u0327\u0301", u"c e l l s"},
    {u"=\u0338 α\u0301\u0313 \u0301x", u"=\u0338 α\u0301\u0313 \u0301x"},
    // Punctuation.
    {u"l’été, ‘oui’, ‚non‛, 5′", u"l'ete, 'oui', 'non', 5'"},
    {u"“dit” „so“ 5″", u"\"dit\" \"so\" 5\""},
    {u"«\u00A0Bonjour\u00A0» et «\u202Fsalut\u202F» ou ‹\u00A0a\u00A0›", u"\"Bonjour\" et \"salut\" ou 'a'"},
    // An ASCII space inside guillemets is the writer's own; German guillemets keep their spaces.
    {u"« oui » sagte »Hallo« er", u"\" oui \" sagte \"Hallo\" er"},
    {u"Enfin… – non — si ‒ 3 − 2 ― fin ‐ et ‑ ", u"Enfin... - non - si - 3 - 2 - fin - et - "},
    // Spaces: every no-break and fixed-width space becomes a space; invisible breaks go.
    {u"Vraiment\u202F? Oui\u00A0: 10\u2009000\u2007€ \u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2008\u200A.",
     u"Vraiment ? Oui : 10 000 EUR          ."},
    {u"in\u00ADcroy\u200Bable\u2060\uFEFF!", u"incroyable!"},
    // The joiners stay: emoji and other scripts need them.
    {u"👩\u200D👩 a\u200Cb", u"👩\u200D👩 a\u200Cb"},
    // Signs of Windows-1252's upper half.
    {u"5 € 3 £ ™ © ® ± ¼ ½ ¾ m² m³ 1¹ µm a·b 1ª 2º ¦ ˆ ˜ • x",
     u"5 EUR 3 GBP TM (C) (R) +/- 1/4 1/2 3/4 m2 m3 11 um a.b 1a 2o | ^ ~ - x"},
    // What has no plain form stays: nothing is ever dropped.
    {u"Ελληνικά Кириллица 日本語 😀 † ‡ ‰ § ¶ ° ¿ ¡ ¥ ¢ ¤ ¬ ¯ ¸ ¨",
     u"Ελληνικά Кириллица 日本語 😀 † ‡ ‰ § ¶ ° ¿ ¡ ¥ ¢ ¤ ¬ ¯ ¸ ¨"},
    {u"", u""},
};

TEST(MailSafeText, MakesPlainAsciiWhereAPlainFormExists) {
  for (const auto& [text, plain] : kCases) {
    EXPECT_EQ(StripAccents(text, Folding::Ascii), plain) << ToUtf8(text);
    EXPECT_EQ(reference::StripAccents(text, Folding::Ascii), plain) << ToUtf8(text);
    EXPECT_EQ(StripAccentsUtf8(ToUtf8(text), Folding::Ascii), ToUtf8(plain)) << ToUtf8(text);
    EXPECT_EQ(reference::StripAccentsUtf8(ToUtf8(text), Folding::Ascii), ToUtf8(plain)) << ToUtf8(text);
  }
}

TEST(MailSafeText, OffGivesTheAccentTablesAnswers) {
  for (const auto& [text, plain] : kCases) {
    EXPECT_EQ(StripAccents(text, Folding::AccentTable), StripAccents(text)) << ToUtf8(text);
    EXPECT_EQ(StripAccentsUtf8(ToUtf8(text), Folding::AccentTable), StripAccentsUtf8(ToUtf8(text))) << ToUtf8(text);
  }
  EXPECT_EQ(StripAccents(u"Œuvre Straße l’été", Folding::AccentTable), u"Œuvre Straße l’ete");
}

// A piece that needs its neighbours (a space inside guillemets, a letter and its marks, a
// character of several bytes) at every place of the first blocks of each loop.
TEST(MailSafeText, PiecesAstrideABlocksEndFoldAsAnywhere) {
  const std::vector<Case> pieces = {
      {u"«\u00A0a\u00A0»", u"\"a\""}, {u"c\u030C\u0323", u"c"}, {u"€…’", u"EUR...'"}, {u"œ½", u"oe1/2"}};
  for (const auto& [piece, plain] : pieces) {
    for (std::size_t at = 0; at < 140; ++at) {
      const std::u16string text = std::u16string(at, u'a') + piece + u" fin";
      const std::u16string expected = std::u16string(at, u'a') + plain + u" fin";
      ASSERT_EQ(StripAccents(text, Folding::Ascii), expected) << at;
      for (const utf8_kernels::Loop& loop : utf8_kernels::Loops()) {
        if (!loop.runsHere()) continue;
        const std::string bytes = ToUtf8(text);
        std::string out(MostAsciiBytes(bytes.size()), '\0');
        ascii_utf8::Carry carry;
        std::size_t used = 0;
        out.resize(loop.asciiStep(bytes.data(), bytes.size(), out.data(), carry, true, used));
        ASSERT_EQ(out, ToUtf8(expected)) << loop.name << " at " << at;
      }
    }
  }
}

// Texts of the pieces, the first four of which are plain: half of them dense with the others,
// half mostly plain, so that long plain runs meet the others at every place of a block.
template <typename Text>
std::vector<Text> RandomTexts(const std::vector<Text>& pieces, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Text> texts;
  for (int round = 0; round < 4000; ++round) {
    const unsigned oneIn = round % 2 == 0 ? 3 : 40;
    Text text;
    for (std::size_t count = random() % 300; count > 0; --count) {
      text += random() % oneIn == 0 ? pieces[random() % pieces.size()] : pieces[random() % 4];
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

TEST(MailSafeText, FastPathMatchesTheReference) {
  const std::vector<std::u16string> pieces = {
      u"a",      u" ",      u"e", u"\u00E9", u"«", u"»", u"\u00A0", u"\u202F", u"’", u"€",      u"…", u"œ",
      u"\u0301", u"\u0323", u"ł", u"α",      u"½", u"ß", u"\uFEFF", u"‹",      u"›", u"\xD800", u"😀", u"Z"};
  for (const std::u16string& text : RandomTexts(pieces, 20261214)) {
    ASSERT_EQ(StripAccents(text, Folding::Ascii), reference::StripAccents(text, Folding::Ascii)) << ToUtf8(text);
  }
}

// Every loop's step, in a buffer of exactly the room it is given, against the reference;
// and the stream folder under any chunking. Bytes that are not UTF-8 are among the pieces.
TEST(MailSafeText, EveryUtf8LoopAndTheStreamMatchTheReference) {
  const std::vector<std::string> pieces = {"a",
                                           " ",
                                           "e",
                                           "\xC3\xA9",
                                           "\xC2\xAB",
                                           "\xC2\xBB",
                                           "\xC2\xA0",
                                           "\xE2\x80\xAF",
                                           "\xE2\x80\x99",
                                           "\xE2\x82\xAC",
                                           "\xC5\x93",
                                           "\xCC\x81",
                                           "\xCC\xA3",
                                           "\xC2\xBD",
                                           "\xC3\x9F",
                                           "\xCE\xB1",
                                           "\xC2",
                                           "\xE2\x80",
                                           "\xA0",
                                           "\xF0\x9F\x98\x80",
                                           "\xED\xA0\x80",
                                           "\xEF\xBB\xBF",
                                           "Z"};
  const std::vector<std::string> texts = RandomTexts(pieces, 14122026);
  for (const std::string& text : texts) {
    const std::string expected = reference::StripAccentsUtf8(text, Folding::Ascii);
    ASSERT_EQ(StripAccentsUtf8(text, Folding::Ascii), expected) << ::testing::PrintToString(text);
    const std::string folded = StripAccentsUtf8(text);
    for (const utf8_kernels::Loop& loop : utf8_kernels::Loops()) {
      if (!loop.runsHere()) continue;
      const auto in = std::make_unique<char[]>(folded.size());
      const std::size_t room = MostAsciiBytes(folded.size());
      const auto out = std::make_unique<char[]>(room);
      std::copy(folded.begin(), folded.end(), in.get());
      ascii_utf8::Carry carry;
      std::size_t used = 0;
      const std::size_t written = loop.asciiStep(in.get(), folded.size(), out.get(), carry, true, used);
      ASSERT_LE(written, room);
      ASSERT_EQ(std::string(out.get(), written), expected) << loop.name << ": " << ::testing::PrintToString(text);
    }
  }
  for (std::size_t piece = 1; piece < 12; ++piece) {
    Utf8StreamFolder folder(8, Folding::Ascii);
    for (std::size_t t = 0; t < 300; ++t) {
      std::string_view rest = texts[t];
      std::string streamed;
      while (!rest.empty()) {
        const std::size_t count = std::min({piece, rest.size(), folder.readCapacity()});
        std::memcpy(folder.readBuffer(), rest.data(), count);
        rest.remove_prefix(count);
        streamed += folder.fold(count);
      }
      streamed += folder.finish();
      ASSERT_EQ(streamed, reference::StripAccentsUtf8(texts[t], Folding::Ascii))
          << "pieces of " << piece << ": " << ::testing::PrintToString(texts[t]);
    }
  }
}

}  // namespace
}  // namespace zumaro
