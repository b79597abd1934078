// Mail-safe text in UTF-16, the window's text: the accent table's folding, then what is left
// that has a plain form. ASCII goes by in blocks; each other unit is looked up in the table.
#include <cstddef>

#include "folding/ascii_table.h"
#include "folding/strip_accents.h"
#include "folding/utf8_kernels.h"

#if defined(ZUMARO_HAS_X86_FOLDING)
#include <emmintrin.h>
#endif

namespace zumaro {
namespace {

// Folds the units of `text` one after another, ASCII as it is and the others by the rule.
class Utf16Step {
 public:
  Utf16Step(const char16_t* text, std::size_t size, char16_t* out) : text_(text), size_(size), dst_(out) {}

  void copy(std::size_t i) { *dst_++ = text_[i]; }
  // Writes what the unit at i, which is not ASCII, becomes.
  void fold(std::size_t i) {
    const char16_t c = text_[i];
    // The unit before, when ASCII, tells it; else the rule's last step did.
    const bool marksGo = i == 0 ? false : text_[i - 1] < 0x80 ? ascii::IsAsciiLetter(text_[i - 1]) : marksWent_;
    const char32_t before = i > 0 ? text_[i - 1] : 0;
    const char32_t after = i + 1 < size_ ? text_[i + 1] : 0;
    const ascii::Fate fate = ascii::FateOf(before, c, after, marksGo);
    if (fate.plain != nullptr) {
      for (const char p : *fate.plain) *dst_++ = static_cast<char16_t>(p);
    } else {
      *dst_++ = c;
    }
    marksWent_ = fate.marksGoAfter;
  }
  char16_t*& dst() { return dst_; }

 private:
  const char16_t* text_;
  std::size_t size_;
  char16_t* dst_;
  bool marksWent_ = false;
};

#if defined(ZUMARO_HAS_X86_FOLDING)
#define ZUMARO_SSE2 __attribute__((target("sse2")))

// One bit pair for each unit of the 8 that is not ASCII.
ZUMARO_SSE2 inline unsigned NotAscii(__m128i units) {
  const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128()))) ^ 0xFFFFu;
}

// Stores 16 units at a time, and stops only at those that are not ASCII. Returns where it
// stopped; the rest goes one unit at a time.
ZUMARO_SSE2 std::size_t StepInBlocksSse2(const char16_t* text, std::size_t size, Utf16Step& step) {
  std::size_t i = 0;
  char16_t*& dst = step.dst();
  while (size - i >= 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), high);
    const unsigned mask = NotAscii(low) | NotAscii(high) << 16;
    if (mask == 0) {
      i += 16;
      dst += 16;
      continue;
    }
    const auto skip = static_cast<std::size_t>(__builtin_ctz(mask) / 2);
    i += skip;
    dst += skip;
    step.fold(i++);
  }
  return i;
}

#endif

}  // namespace

std::size_t MostPlainAsciiUnits(std::u16string_view folded) {
  // A unit that is not ASCII becomes at most three.
  std::size_t others = 0;
  for (const char16_t c : folded) others += (c & 0xFF80) != 0;
  return folded.size() + (ascii::kLongestPlainForm - 1) * others;
}

std::size_t ToPlainAscii(const char16_t* folded, std::size_t size, char16_t* out) {
  Utf16Step step(folded, size, out);
  std::size_t i = 0;
#if defined(ZUMARO_HAS_X86_FOLDING)
  // The blocks' stores stay inside the room: before each, what is written is no further ahead
  // of what is read than the units folded so far made it.
  static const bool sse2 = utf8_kernels::HasSse2();
  if (sse2) i = StepInBlocksSse2(folded, size, step);
#endif
  for (; i < size; ++i) {
    if (folded[i] < 0x80) {
      step.copy(i);
    } else {
      step.fold(i);
    }
  }
  return static_cast<std::size_t>(step.dst() - out);
}

std::u16string StripAccents(std::u16string_view text, Folding folding) {
  std::u16string folded = StripAccents(text);
  if (folding == Folding::AccentTable) return folded;
  std::u16string result(MostPlainAsciiUnits(folded), u'\0');
  result.resize(ToPlainAscii(folded.data(), folded.size(), result.data()));
  return result;
}

namespace reference {

std::u16string StripAccents(std::u16string_view text, Folding folding) {
  const std::u16string folded = StripAccents(text);
  if (folding == Folding::AccentTable) return folded;
  std::u16string result;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const char16_t c = folded[i];
    if (c < 0x80) {
      result += c;
      continue;
    }
    // The nearest unit before that is not a combining mark.
    std::size_t base = i;
    while (base > 0 && ascii::IsCombiningMark(folded[base - 1])) --base;
    const bool marksGo = base > 0 && ascii::IsLatinLetter(folded[base - 1]);
    const std::string_view* plain =
        ascii::FateOf(i > 0 ? folded[i - 1] : 0, c, i + 1 < folded.size() ? folded[i + 1] : 0, marksGo).plain;
    if (plain != nullptr) {
      result.append(plain->begin(), plain->end());
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace reference
}  // namespace zumaro
