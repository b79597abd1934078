#include "folding/utf8_kernels.h"

#if defined(ZUMARO_HAS_AVX512_FOLDING)

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "folding/utf8_rule.h"

namespace zumaro::utf8_kernels {
namespace {

#define ZUMARO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt")))

// Each byte of `table` at the low six bits of each byte of `indexes`. (The zero-masked form with
// every lane selected is the same instruction; GCC 12 warns about the plain one's placeholder.)
ZUMARO_AVX512 inline __m512i LookUp(__m512i indexes, __m512i table) {
  return _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, indexes, table);
}

ZUMARO_AVX512 inline char* FoldBlock(const unsigned char* text, std::size_t i, std::size_t size, char* dst) {
  const unsigned char* src = text + i;
  const __m512i before = _mm512_loadu_si512(src - 1);
  const __m512i here = _mm512_loadu_si512(src);
  const __m512i after = _mm512_loadu_si512(src + 1);
  // Combining marks are rare: a block with one goes one byte at a time.
  const __m512i markLead = _mm512_set1_epi8(static_cast<char>(kUtf8MarkLead));
  if (_mm512_cmpeq_epi8_mask(here, markLead) | _mm512_cmpeq_epi8_mask(before, markLead)) {
    return utf8::FoldBytes(text, i, i + 64, size, dst);
  }
  const __m512i lead = _mm512_set1_epi8(static_cast<char>(kUtf8Lead));
  const __m512i pastTrails = _mm512_set1_epi8(static_cast<char>(0xC0));  // 0x80..0xBF are below it, signed
  const std::uint64_t isLead = _mm512_cmpeq_epi8_mask(here, lead) & _mm512_cmplt_epi8_mask(after, pastTrails);
  const std::uint64_t isTrail = _mm512_cmpeq_epi8_mask(before, lead) & _mm512_cmplt_epi8_mask(here, pastTrails);
  const __m512i leadFolded = LookUp(after, _mm512_loadu_si512(utf8::kLeadBecomes.data()));
  __m512i folded = _mm512_mask_mov_epi8(here, isTrail, LookUp(here, _mm512_loadu_si512(utf8::kTrailBecomes.data())));
  folded = _mm512_mask_mov_epi8(folded, isLead, leadFolded);
  const std::uint64_t keep = ~_mm512_mask_cmpeq_epi8_mask(isLead, leadFolded, _mm512_setzero_si512());
  _mm512_storeu_si512(dst, _mm512_maskz_compress_epi8(keep, folded));
  return dst + std::popcount(keep);
}

// Copies 64 bytes; a bit for each that is not ASCII.
ZUMARO_AVX512 inline std::uint64_t CopyNotingOthers(const unsigned char* from, char* to) {
  const __m512i bytes = _mm512_loadu_si512(from);
  _mm512_storeu_si512(to, bytes);
  return _mm512_movepi8_mask(bytes);
}

}  // namespace

[[gnu::flatten]] ZUMARO_AVX512 std::size_t AsciiStepAvx512(const char* in, std::size_t size, char* out,
                                                           ascii_utf8::Carry& carry, bool last, std::size_t& used) {
  return ascii_utf8::StepInBlocks<64, std::uint64_t, CopyNotingOthers>(in, size, out, carry, last, used);
}

[[gnu::flatten]] ZUMARO_AVX512 std::size_t FoldAvx512(const char* in, std::size_t size, char* out) {
  return utf8::FoldInBlocks<64, 1, FoldBlock>(in, size, out);
}

}  // namespace zumaro::utf8_kernels

#endif
