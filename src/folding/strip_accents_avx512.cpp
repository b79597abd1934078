#include "folding/utf8_kernels.h"

#if defined(ZUMARO_HAS_AVX512_FOLDING)

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "folding/accent_table.h"

namespace zumaro::utf8_kernels {
namespace {

// Both tables are indexed by the low six bits of a trail byte, that is by the letter less U+00C0.
// What the trail byte becomes; 0 where the letter stays as it is.
constexpr std::array<char, 64> MakeTrailFoldings() {
  std::array<char, 64> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = kAccentTable[i].empty() ? '\0' : kAccentTable[i].back();
  return table;
}
// What the lead byte becomes for a letter folded to two (Æ, æ); 0 where the lead byte goes.
constexpr std::array<char, 64> MakeLeadFoldings() {
  std::array<char, 64> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = kAccentTable[i].size() == 2 ? kAccentTable[i][0] : '\0';
  return table;
}

alignas(64) constexpr std::array<char, 64> kTrailFoldings = MakeTrailFoldings();
alignas(64) constexpr std::array<char, 64> kLeadFoldings = MakeLeadFoldings();

#define ZUMARO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt")))

// Each byte of `table` at the low six bits of each byte of `indexes`. (The zero-masked form with
// every lane selected is the same instruction; GCC 12 warns about the plain one's placeholder.)
ZUMARO_AVX512 inline __m512i LookUp(__m512i indexes, __m512i table) {
  return _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, indexes, table);
}

}  // namespace

bool CanFoldWithAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2");
}

ZUMARO_AVX512 std::size_t FoldAvx512(const char* in, std::size_t size, char* out) {
  const __m512i trailFoldings = _mm512_load_si512(kTrailFoldings.data());
  const __m512i leadFoldings = _mm512_load_si512(kLeadFoldings.data());
  const __m512i lead = _mm512_set1_epi8(static_cast<char>(kUtf8Lead));
  const __m512i pastTrails = _mm512_set1_epi8(static_cast<char>(0xC0));  // 0x80..0xBF are below it, signed
  const char* src = in;
  const char* const end = in + size;
  char* dst = out;
  std::uint64_t trailCarried = 0;  // the previous block ended on a lead byte that folds
  // Each block reads one byte past its end, for the trail byte of a lead byte in its last place.
  // dst never runs ahead of src, so the 64-byte stores stay inside the caller's `size` bytes.
  while (end - src > 64) {
    const __m512i bytes = _mm512_loadu_si512(src);
    const __m512i next = _mm512_loadu_si512(src + 1);
    const __m512i trailOfNext = LookUp(next, trailFoldings);
    const __m512i leadOfNext = LookUp(next, leadFoldings);
    const std::uint64_t leads = _mm512_cmpeq_epi8_mask(bytes, lead) & _mm512_cmplt_epi8_mask(next, pastTrails) &
                                _mm512_test_epi8_mask(trailOfNext, trailOfNext);
    const std::uint64_t trails = leads << 1 | trailCarried;
    trailCarried = leads >> 63;
    const std::uint64_t leadsFolded = leads & _mm512_test_epi8_mask(leadOfNext, leadOfNext);
    const std::uint64_t kept = ~(leads & ~leadsFolded);
    __m512i folded = _mm512_mask_permutexvar_epi8(bytes, trails, bytes, trailFoldings);
    folded = _mm512_mask_mov_epi8(folded, leadsFolded, leadOfNext);
    _mm512_storeu_si512(dst, _mm512_maskz_compress_epi8(kept, folded));
    src += 64;
    dst += std::popcount(kept);
  }
  if (trailCarried) *dst++ = kTrailFoldings[static_cast<unsigned char>(*src++) & 0x3F];
  return static_cast<std::size_t>(dst - out) + FoldBaseline(src, static_cast<std::size_t>(end - src), dst);
}

}  // namespace zumaro::utf8_kernels

#endif
