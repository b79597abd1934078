#include "folding/strip_accents.h"

#include <array>
#include <cstdint>

#include "folding/accent_table.h"
#include "folding/utf8_kernels.h"

#if defined(ZUMARO_HAS_X86_FOLDING)
#include <emmintrin.h>
#endif

namespace zumaro {
namespace {

// What one character of the table becomes in UTF-16.
struct Folding {
  std::uint8_t size;
  std::array<char16_t, 2> units;
};

// Indexed by the code unit less 0xC0.
constexpr std::array<Folding, 64> kUtf16Table = [] {
  std::array<Folding, 64> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view folded = kAccentTable[i];
    if (folded.empty()) {
      table[i] = {1, {static_cast<char16_t>(kFirstFolded + i), u'\0'}};
    } else {
      table[i] = {static_cast<std::uint8_t>(folded.size()),
                  {static_cast<char16_t>(folded[0]), static_cast<char16_t>(folded.size() > 1 ? folded[1] : '\0')}};
    }
  }
  return table;
}();

// Writes what the unit at src becomes, given the text's first unit `begin`; returns the next place.
inline char16_t* FoldUnitAt(const char16_t* begin, const char16_t* src, char16_t* dst) {
  const char16_t c = *src;
  if (IsInAccentTable(c)) {
    const Folding& folding = kUtf16Table[c - kFirstFolded];
    dst[0] = folding.units[0];
    if (folding.size == 2) dst[1] = folding.units[1];
    return dst + folding.size;
  }
  if (IsMark(c) && src != begin && FoldsWithMark(src[-1], c)) return dst;
  *dst = c;
  return dst + 1;
}

#if defined(ZUMARO_HAS_X86_FOLDING)
#define ZUMARO_SSE2 __attribute__((target("sse2")))

// All ones in each unit within first..first+0x3F: c - first wraps below zero, so only those
// leave no bit outside 0x3F.
ZUMARO_SSE2 inline __m128i InBlockOf64(__m128i units, char32_t first) {
  const __m128i offset = _mm_sub_epi16(units, _mm_set1_epi16(static_cast<short>(first)));
  const __m128i outside = _mm_and_si128(offset, _mm_set1_epi16(static_cast<short>(0xFFC0)));
  return _mm_cmpeq_epi16(outside, _mm_setzero_si128());
}

// One bit pair for each unit of the block that is in the accent table or a combining mark.
ZUMARO_SSE2 inline unsigned LookedAtMask(__m128i units) {
  static_assert(kLastFolded - kFirstFolded == 0x3F && kLastMark - kFirstMark == 0x3F);
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(InBlockOf64(units, kFirstFolded), InBlockOf64(units, kFirstMark))));
}

// Stores 16 units at a time and only then looks for one to fold. dst runs ahead of src only by
// the expansions already written, so the stores stay inside FoldedSize(). Returns where it
// stopped; the rest goes one unit at a time.
ZUMARO_SSE2 const char16_t* FoldBlocksSse2(const char16_t* begin, const char16_t* end, char16_t*& dst) {
  const char16_t* src = begin;
  while (end - src >= 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), high);
    const unsigned mask = LookedAtMask(low) | LookedAtMask(high) << 16;
    if (mask == 0) {
      src += 16;
      dst += 16;
      continue;
    }
    const int skip = __builtin_ctz(mask) / 2;
    src += skip;
    dst = FoldUnitAt(begin, src, dst + skip);
    ++src;
  }
  return src;
}

#endif

}  // namespace

std::size_t FoldedSize(std::u16string_view text) {
  std::size_t size = text.size();
  for (char16_t c : text) size += FoldingOf(c).size() == 2;
  return size;
}

std::size_t StripAccents(const char16_t* in, std::size_t size, char16_t* out) {
  const char16_t* src = in;
  const char16_t* const end = in + size;
  char16_t* dst = out;
#if defined(ZUMARO_HAS_X86_FOLDING)
  static const bool sse2 = utf8_kernels::HasSse2();
  if (sse2) src = FoldBlocksSse2(in, end, dst);
#endif
  for (; src != end; ++src) dst = FoldUnitAt(in, src, dst);
  return static_cast<std::size_t>(dst - out);
}

std::u16string StripAccents(std::u16string_view text) {
  std::u16string result(FoldedSize(text), u'\0');
  result.resize(StripAccents(text.data(), text.size(), result.data()));
  return result;
}

namespace reference {

std::u16string StripAccents(std::u16string_view text) {
  std::u16string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const std::string_view folded = FoldingOf(c);
    if (!folded.empty()) {
      result.append(folded.begin(), folded.end());
    } else if (!(i > 0 && FoldsWithMark(text[i - 1], c))) {
      result += c;
    }
  }
  return result;
}

}  // namespace reference
}  // namespace zumaro
