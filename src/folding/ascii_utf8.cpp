#include "folding/ascii_utf8.h"

#include <string>
#include <vector>

#include "folding/ascii_table.h"
#include "folding/strip_accents.h"
#include "folding/utf8_kernels.h"

namespace zumaro::ascii_utf8 {
namespace {

constexpr bool InRange(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

}  // namespace

Character Decode(const unsigned char* in, std::size_t i, std::size_t size) {
  const unsigned char lead = in[i];
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t code = 0;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
    code = lead & 0x1F;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kNotACharacter, 1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= size) return {kNotACharacter, 1, true};
    const unsigned char trail = in[i + k];
    if (!InRange(trail, k == 1 ? low : 0x80, k == 1 ? high : 0xBF)) return {kNotACharacter, 1, false};
    code = code << 6 | (trail & 0x3F);
  }
  return {code, length, false};
}

namespace {

// The character that starts at in[i], ASCII or not; nothing at the end.
Character DecodeAny(const unsigned char* in, std::size_t i, std::size_t size) {
  if (i >= size) return {0, 0, false};
  if (in[i] < 0x80) return {in[i], 1, false};
  return Decode(in, i, size);
}

}  // namespace

Folded FoldCharacter(const unsigned char* in, std::size_t& i, std::size_t size, char*& dst, Carry& carry, bool last) {
  if (i > 0 && in[i - 1] < 0x80) carry = {.before = in[i - 1], .marksGo = ascii::IsAsciiLetter(in[i - 1])};
  const Character c = Decode(in, i, size);
  if (c.cut && !last) return Folded::NeedsMore;
  ascii::Fate fate{nullptr, false};
  if (c.code != kNotACharacter) {
    char32_t after = 0;
    if (ascii::IsTypographicSpace(c.code)) {
      // A space's fate waits for the character after it.
      const Character next = DecodeAny(in, i + c.length, size);
      if (!last && (next.length == 0 || next.cut)) return Folded::NeedsMore;
      after = next.code;
    }
    fate = ascii::FateOf(carry.before, c.code, after, carry.marksGo);
  }
  if (fate.plain != nullptr) {
    for (const char p : *fate.plain) *dst++ = p;
  } else {
    for (std::size_t k = 0; k < c.length; ++k) *dst++ = static_cast<char>(in[i + k]);
  }
  carry = {.before = c.code, .marksGo = fate.marksGoAfter};
  i += c.length;
  return Folded::Done;
}

namespace {

unsigned NoBlock(const unsigned char*, char*) { return 0; }

}  // namespace

std::size_t StepScalar(const char* in, std::size_t size, char* out, Carry& carry, bool last, std::size_t& used) {
  return StepInBlocks<1, unsigned, NoBlock>(in, size, out, carry, last, used);
}

}  // namespace zumaro::ascii_utf8

namespace zumaro {

std::string StripAccentsUtf8(std::string_view text, Folding folding) {
  std::string folded = StripAccentsUtf8(text);
  if (folding == Folding::AccentTable) return folded;
  std::string result(MostAsciiBytes(folded.size()), '\0');
  ascii_utf8::Carry carry;
  std::size_t used = 0;
  static const ascii_utf8::StepFunction step = utf8_kernels::ChosenLoop().asciiStep;
  result.resize(step(folded.data(), folded.size(), result.data(), carry, true, used));
  return result;
}

namespace reference {

std::string StripAccentsUtf8(std::string_view text, Folding folding) {
  const std::string folded = StripAccentsUtf8(text);
  if (folding == Folding::AccentTable) return folded;
  // The whole text as characters first, then each with its neighbours, as the UTF-16 reference
  // takes them.
  const auto* in = reinterpret_cast<const unsigned char*>(folded.data());
  std::vector<ascii_utf8::Character> characters;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < folded.size(); i += characters.back().length) {
    characters.push_back(in[i] < 0x80 ? ascii_utf8::Character{in[i], 1, false}
                                      : ascii_utf8::Decode(in, i, folded.size()));
    starts.push_back(i);
  }
  std::string result;
  for (std::size_t k = 0; k < characters.size(); ++k) {
    const char32_t c = characters[k].code;
    std::size_t base = k;
    while (base > 0 && ascii::IsCombiningMark(characters[base - 1].code)) --base;
    const bool marksGo = base > 0 && ascii::IsLatinLetter(characters[base - 1].code);
    const std::string_view* plain = c < 0x80 || c == ascii_utf8::kNotACharacter
                                        ? nullptr
                                        : ascii::FateOf(k > 0 ? characters[k - 1].code : 0, c,
                                                        k + 1 < characters.size() ? characters[k + 1].code : 0, marksGo)
                                              .plain;
    if (plain != nullptr) {
      result += *plain;
    } else {
      result.append(folded, starts[k], characters[k].length);
    }
  }
  return result;
}

}  // namespace reference
}  // namespace zumaro
