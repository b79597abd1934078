#include "folding/utf8_kernels.h"

#if defined(ZUMARO_HAS_X86_FOLDING)

#include <emmintrin.h>

#include "folding/utf8_rule.h"

namespace zumaro::utf8_kernels {
namespace {

#define ZUMARO_SSE2 __attribute__((target("sse2")))

// One bit for each position whose byte, or the byte before it, is a lead byte the rule looks at.
ZUMARO_SSE2 inline unsigned LookedAt(const unsigned char* src) {
  const __m128i lead = _mm_set1_epi8(static_cast<char>(kUtf8Lead));
  const __m128i markLead = _mm_set1_epi8(static_cast<char>(kUtf8MarkLead));
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - 1));
  const __m128i looked = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, lead), _mm_cmpeq_epi8(here, markLead)),
                                      _mm_or_si128(_mm_cmpeq_epi8(before, lead), _mm_cmpeq_epi8(before, markLead)));
  return static_cast<unsigned>(_mm_movemask_epi8(looked));
}

ZUMARO_SSE2 inline void Copy32(const unsigned char* from, char* to) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)));
}

// The block is copied whole, then each looked-at position is folded and the run after it is
// copied again to where it now belongs (a run copy may read and write up to 32 bytes on).
ZUMARO_SSE2 inline char* FoldBlock(const unsigned char* text, std::size_t i, std::size_t size, char* dst) {
  const unsigned char* src = text + i;
  Copy32(src, dst);
  unsigned looked = LookedAt(src) | LookedAt(src + 16) << 16;
  if (looked == 0) return dst + 32;
  unsigned pos = static_cast<unsigned>(__builtin_ctz(looked));
  char* d = dst + pos;
  for (;;) {
    // A letter within the block (its lead and trail bytes both looked at) goes in one step.
    if (pos < 31 && utf8::IsLetter(src[pos], src[pos + 1])) {
      d = utf8::FoldLetter(src[pos + 1], d);
      looked &= ~(3u << pos);
      pos += 2;
    } else {
      d = utf8::FoldByteAt(text, i + pos, size, d);
      ++pos;
      looked &= looked - 1;
    }
    Copy32(src + pos, d);
    if (looked == 0) return d + (32 - pos);
    const auto next = static_cast<unsigned>(__builtin_ctz(looked));
    d += next - pos;
    pos = next;
  }
}

// Copies 32 bytes; a bit for each that is not ASCII.
ZUMARO_SSE2 inline unsigned CopyNotingOthers(const unsigned char* from, char* to) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
  return static_cast<unsigned>(_mm_movemask_epi8(low)) | static_cast<unsigned>(_mm_movemask_epi8(high)) << 16;
}

}  // namespace

[[gnu::flatten]] ZUMARO_SSE2 std::size_t AsciiStepSse2(const char* in, std::size_t size, char* out,
                                                       ascii_utf8::Carry& carry, bool last, std::size_t& used) {
  return ascii_utf8::StepInBlocks<32, unsigned, CopyNotingOthers>(in, size, out, carry, last, used);
}

[[gnu::flatten]] ZUMARO_SSE2 std::size_t FoldSse2(const char* in, std::size_t size, char* out) {
  return utf8::FoldInBlocks<32, 32, FoldBlock>(in, size, out);
}

}  // namespace zumaro::utf8_kernels

#endif
