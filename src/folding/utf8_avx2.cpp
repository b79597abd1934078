#include "folding/utf8_kernels.h"

#if defined(ZUMARO_HAS_X86_FOLDING)

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "folding/utf8_rule.h"

namespace zumaro::utf8_kernels {
namespace {

#define ZUMARO_AVX2 __attribute__((target("avx2,popcnt")))

// For each set of eight bytes to keep (a bit each), the byte shuffle that moves them to the front.
constexpr std::array<std::uint64_t, 256> kCompactions = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned keep = 0; keep < 256; ++keep) {
    unsigned to = 0;
    for (unsigned from = 0; from < 8; ++from) {
      if (keep & (1u << from)) table[keep] |= std::uint64_t{from} << (8 * to++);
    }
  }
  return table;
}();

// A 64-byte table, a quarter in each register, both lanes alike.
struct Table64 {
  __m256i quarters[4];
};

ZUMARO_AVX2 inline Table64 LoadTable(const std::array<unsigned char, 64>& table) {
  Table64 loaded;
  for (int q = 0; q < 4; ++q) {
    loaded.quarters[q] =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data() + 16 * q)));
  }
  return loaded;
}

// Each byte of the table at the low six bits of each byte of `indexes`.
ZUMARO_AVX2 inline __m256i LookUp(__m256i indexes, const Table64& table) {
  const __m256i low = _mm256_and_si256(indexes, _mm256_set1_epi8(0x0F));
  const __m256i bit4 = _mm256_slli_epi16(indexes, 3);  // each byte's bit 4 in its top bit
  const __m256i bit5 = _mm256_slli_epi16(indexes, 2);
  const __m256i first = _mm256_blendv_epi8(_mm256_shuffle_epi8(table.quarters[0], low),
                                           _mm256_shuffle_epi8(table.quarters[1], low), bit4);
  const __m256i second = _mm256_blendv_epi8(_mm256_shuffle_epi8(table.quarters[2], low),
                                            _mm256_shuffle_epi8(table.quarters[3], low), bit4);
  return _mm256_blendv_epi8(first, second, bit5);
}

// Writes the bytes of `bytes` whose bit in `keep` is set, in order; returns the next place.
ZUMARO_AVX2 inline char* Compact16(__m128i bytes, unsigned keep, char* dst) {
  const unsigned low = keep & 0xFF;
  const unsigned high = keep >> 8;
  const __m128i shuffle = _mm_set_epi64x(static_cast<long long>(kCompactions[high] + 0x0808080808080808),
                                         static_cast<long long>(kCompactions[low]));
  const __m128i compacted = _mm_shuffle_epi8(bytes, shuffle);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), compacted);
  dst += __builtin_popcount(low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_unpackhi_epi64(compacted, compacted));
  return dst + __builtin_popcount(high);
}

ZUMARO_AVX2 inline char* FoldBlock(const unsigned char* text, std::size_t i, std::size_t size, char* dst) {
  const unsigned char* src = text + i;
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - 1));
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 1));
  // Combining marks are rare: a block with one goes one byte at a time.
  const __m256i markLead = _mm256_set1_epi8(static_cast<char>(kUtf8MarkLead));
  if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(here, markLead), _mm256_cmpeq_epi8(before, markLead)))) {
    return utf8::FoldBytes(text, i, i + 32, size, dst);
  }
  const __m256i lead = _mm256_set1_epi8(static_cast<char>(kUtf8Lead));
  const __m256i pastTrails = _mm256_set1_epi8(static_cast<char>(0xC0));  // 0x80..0xBF are below it, signed
  const __m256i isLead = _mm256_and_si256(_mm256_cmpeq_epi8(here, lead), _mm256_cmpgt_epi8(pastTrails, after));
  const __m256i isTrail = _mm256_and_si256(_mm256_cmpeq_epi8(before, lead), _mm256_cmpgt_epi8(pastTrails, here));
  const Table64 leadBecomes = LoadTable(utf8::kLeadBecomes);
  const Table64 trailBecomes = LoadTable(utf8::kTrailBecomes);
  const __m256i leadFolded = LookUp(after, leadBecomes);
  __m256i folded = _mm256_blendv_epi8(here, LookUp(here, trailBecomes), isTrail);
  folded = _mm256_blendv_epi8(folded, leadFolded, isLead);
  const __m256i dropped = _mm256_and_si256(isLead, _mm256_cmpeq_epi8(leadFolded, _mm256_setzero_si256()));
  const auto keep = ~static_cast<unsigned>(_mm256_movemask_epi8(dropped));
  dst = Compact16(_mm256_castsi256_si128(folded), keep & 0xFFFF, dst);
  return Compact16(_mm256_extracti128_si256(folded, 1), keep >> 16, dst);
}

}  // namespace

[[gnu::flatten]] ZUMARO_AVX2 std::size_t FoldAvx2(const char* in, std::size_t size, char* out) {
  return utf8::FoldInBlocks<32, 1, FoldBlock>(in, size, out);
}

}  // namespace zumaro::utf8_kernels

#endif
