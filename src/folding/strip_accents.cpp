#include "folding/strip_accents.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "folding/accent_table.h"
#include "folding/utf8_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zumaro {
namespace {

constexpr bool IsUtf8Trail(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// What one character of the table becomes, in the code units of one encoding.
template <typename Unit>
struct Folding {
  std::uint8_t size;
  std::array<Unit, 2> units;
};

// The accent table in the code units of one encoding; `stays(c)` spells a character that
// keeps its own form.
template <typename Unit, typename Stays>
constexpr std::array<Folding<Unit>, 64> MakeTable(Stays stays) {
  std::array<Folding<Unit>, 64> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view folded = kAccentTable[i];
    if (folded.empty()) {
      table[i] = stays(static_cast<char32_t>(kFirstFolded + i));
    } else {
      table[i] = {static_cast<std::uint8_t>(folded.size()),
                  {static_cast<Unit>(folded[0]), static_cast<Unit>(folded.size() > 1 ? folded[1] : '\0')}};
    }
  }
  return table;
}

// Indexed by the trail byte less 0x80.
constexpr auto kUtf8Table = MakeTable<char>([](char32_t c) {
  return Folding<char>{2, {static_cast<char>(kUtf8Lead), static_cast<char>(0x80 + (c - kFirstFolded))}};
});
// Indexed by the code unit less 0xC0.
constexpr auto kUtf16Table = MakeTable<char16_t>([](char32_t c) {
  return Folding<char16_t>{1, {static_cast<char16_t>(c), u'\0'}};
});

#if defined(__SSE2__)
// One bit pair for each unit of the block that is in the accent table.
inline unsigned FoldableMask(__m128i units) {
  // c - 0xC0 wraps below zero, so only 0xC0..0xFF leaves no bit outside 0x3F.
  const __m128i offset = _mm_sub_epi16(units, _mm_set1_epi16(static_cast<short>(kFirstFolded)));
  const __m128i outside = _mm_and_si128(offset, _mm_set1_epi16(static_cast<short>(0xFFC0)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())));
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
  const auto foldHere = [&] {
    const Folding<char16_t>& folding = kUtf16Table[*src++ - kFirstFolded];
    dst[0] = folding.units[0];
    if (folding.size == 2) dst[1] = folding.units[1];
    dst += folding.size;
  };
#if defined(__SSE2__)
  // Stores 16 units at a time and only then looks for one to fold. dst runs ahead of src only
  // by the expansions already written, so the stores stay inside FoldedSize().
  while (end - src >= 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), high);
    const unsigned mask = FoldableMask(low) | FoldableMask(high) << 16;
    if (mask == 0) {
      src += 16;
      dst += 16;
      continue;
    }
    const int skip = __builtin_ctz(mask) / 2;
    src += skip;
    dst += skip;
    foldHere();
  }
#endif
  while (src != end) {
    if (IsInAccentTable(*src)) {
      foldHere();
    } else {
      *dst++ = *src++;
    }
  }
  return static_cast<std::size_t>(dst - out);
}

std::u16string StripAccents(std::u16string_view text) {
  std::u16string result(FoldedSize(text), u'\0');
  result.resize(StripAccents(text.data(), text.size(), result.data()));
  return result;
}

namespace utf8_kernels {

std::size_t FoldBaseline(const char* in, std::size_t size, char* out) {
  const auto* src = reinterpret_cast<const unsigned char*>(in);
  const auto* const end = src + size;
  char* dst = out;
  // src points at a lead byte: folds it with its trail byte, or copies it alone.
  const auto foldAtLead = [&] {
    if (end - src >= 2 && IsUtf8Trail(src[1])) {
      const Folding<char>& folding = kUtf8Table[src[1] - 0x80];
      dst[0] = folding.units[0];
      dst[1] = folding.units[1];  // dst is never ahead of src, so this stays inside `out`
      dst += folding.size;
      src += 2;
    } else {
      *dst++ = static_cast<char>(*src++);
    }
  };
#if defined(__SSE2__)
  // Stores 32 bytes at a time and only then looks for a lead byte; since dst never runs
  // ahead of src, the stores stay inside the caller's `size` bytes.
  const __m128i lead = _mm_set1_epi8(static_cast<char>(kUtf8Lead));
  while (end - src >= 32) {
    _mm_prefetch(reinterpret_cast<const char*>(src) + 1024, _MM_HINT_T0);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), high);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, lead))) |
                      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, lead))) << 16;
    if (mask == 0) {
      src += 32;
      dst += 32;
      continue;
    }
    const int skip = __builtin_ctz(mask);
    src += skip;
    dst += skip;
    foldAtLead();
  }
#endif
  while (src != end) {
    const auto* found =
        static_cast<const unsigned char*>(std::memchr(src, kUtf8Lead, static_cast<std::size_t>(end - src)));
    const auto* stop = found ? found : end;
    std::memcpy(dst, src, static_cast<std::size_t>(stop - src));
    dst += stop - src;
    src = stop;
    if (src != end) foldAtLead();
  }
  return static_cast<std::size_t>(dst - out);
}

}  // namespace utf8_kernels

std::size_t StripAccentsUtf8(const char* in, std::size_t size, char* out) {
#if defined(ZUMARO_HAS_AVX512_FOLDING)
  static const bool avx512 = utf8_kernels::CanFoldWithAvx512();
  if (avx512) return utf8_kernels::FoldAvx512(in, size, out);
#endif
  return utf8_kernels::FoldBaseline(in, size, out);
}

std::string StripAccentsUtf8(std::string_view text) {
  std::string result(text.size(), '\0');
  result.resize(StripAccentsUtf8(text.data(), text.size(), result.data()));
  return result;
}

namespace reference {

std::u16string StripAccents(std::u16string_view text) {
  std::u16string result;
  for (char16_t c : text) {
    const std::string_view folded = FoldingOf(c);
    if (folded.empty()) {
      result += c;
    } else {
      result.append(folded.begin(), folded.end());
    }
  }
  return result;
}

std::string StripAccentsUtf8(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (lead == kUtf8Lead && IsUtf8Trail(trail)) {
      const char32_t c = 0xC0 + (trail - 0x80);
      const std::string_view folded = FoldingOf(c);
      result += folded.empty() ? text.substr(i, 2) : folded;
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace reference
}  // namespace zumaro
