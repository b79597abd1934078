#include "folding/utf8_kernels.h"

#if defined(ZUMARO_HAS_X86_FOLDING)

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "folding/utf8_rule.h"

namespace zumaro::utf8_kernels {
namespace {

#define ZUMARO_AVX2 __attribute__((target("avx2,popcnt")))

// For each set of eight bytes to keep (a bit each), the byte shuffle that moves them to the
// front: for the low eight bytes of 16, and for the high eight.
constexpr std::array<std::uint64_t, 256> Compactions(std::uint64_t from) {
  std::array<std::uint64_t, 256> table{};
  for (unsigned keep = 0; keep < 256; ++keep) {
    unsigned to = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (keep & (1u << bit)) table[keep] |= (from + bit) << (8 * to++);
    }
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kLowCompactions = Compactions(0);
constexpr std::array<std::uint64_t, 256> kHighCompactions = Compactions(8);

// Indexed by a trail byte's low five bits: what a capital letter of the table and its small
// letter (the same trail byte with bit 5 set) fold to, when that is one ASCII capital and the
// small letter folds to the same letter in small (bit 5 set too), and the lead byte goes for
// both. 0x80 marks the others (Æ æ Ð ð × ÷ Ø ø ß ÿ), which the full rule folds.
// The second half is stored XORed with the first: a byte shuffle gives zero where its index
// has the top bit, so shuffling the first half by the index and the second by the index less
// 16, then XORing, looks up all 32.
constexpr std::array<unsigned char, 32> kCapitalFolds = [] {
  std::array<unsigned char, 32> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const unsigned char capital = utf8::kTrailBecomes[i];
    const unsigned char small = utf8::kTrailBecomes[i + 32];
    const bool plain = utf8::kLeadBecomes[i] == 0 && utf8::kLeadBecomes[i + 32] == 0 && capital >= 'A' &&
                       capital <= 'Z' && small == (capital | 0x20);
    table[i] = plain ? capital : 0x80;
  }
  for (std::size_t i = 16; i < table.size(); ++i) table[i] ^= table[i - 16];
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

// Writes the bytes of `bytes` whose bit in `keep` is set: those of the low eight at `dst` and
// those of the high eight at `middle`, where the first ones end.
ZUMARO_AVX2 inline void Compact16(__m128i bytes, unsigned keep, char* dst, char* middle) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kLowCompactions[keep & 0xFF]));
  const __m128d shuffle =
      _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(&kHighCompactions[(keep >> 8) & 0xFF]));
  const __m128i compacted = _mm_shuffle_epi8(bytes, _mm_castpd_si128(shuffle));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), compacted);
  _mm_storeh_pi(reinterpret_cast<__m64*>(middle), _mm_castsi128_ps(compacted));
}

// Writes the bytes of `bytes` whose bit in `keep` is set, in order; returns the next place.
// Each quarter's place is counted from dst, so that the four stores wait on no other.
ZUMARO_AVX2 inline char* Compact32(__m256i bytes, unsigned keep, char* dst) {
  Compact16(_mm256_castsi256_si128(bytes), keep, dst, dst + __builtin_popcount(keep & 0xFF));
  Compact16(_mm256_extracti128_si256(bytes, 1), keep >> 16, dst + __builtin_popcount(keep & 0xFFFF),
            dst + __builtin_popcount(keep & 0xFFFFFF));
  return dst + __builtin_popcount(keep);
}

// The bytes that make up the letters of the table, in registers.
struct LetterBytes {
  __m256i lead, pastTrails;
};

ZUMARO_AVX2 inline LetterBytes LoadLetterBytes() {
  return {_mm256_set1_epi8(static_cast<char>(kUtf8Lead)),
          _mm256_set1_epi8(static_cast<char>(0xC0))};  // 0x80..0xBF are below it, signed
}

// utf8::IsLetter for each byte of `leads` and the byte of `trails` at its place: all ones where
// they are the two bytes of a letter.
ZUMARO_AVX2 inline __m256i IsLetter(__m256i leads, __m256i trails, const LetterBytes& letter) {
  return _mm256_and_si256(_mm256_cmpeq_epi8(leads, letter.lead), _mm256_cmpgt_epi8(letter.pastTrails, trails));
}

// Any block, by the whole rule.
ZUMARO_AVX2 inline char* FoldAnyBlock(const unsigned char* text, std::size_t i, std::size_t size, char* dst) {
  const unsigned char* src = text + i;
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - 1));
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 1));
  // Combining marks are rare: a block with one goes one byte at a time.
  const __m256i markLead = _mm256_set1_epi8(static_cast<char>(kUtf8MarkLead));
  if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(here, markLead), _mm256_cmpeq_epi8(before, markLead)))) {
    return utf8::FoldBytes(text, i, i + 32, size, dst);
  }
  const LetterBytes letter = LoadLetterBytes();
  const __m256i isLead = IsLetter(here, after, letter);
  const __m256i isTrail = IsLetter(before, here, letter);
  const Table64 leadBecomes = LoadTable(utf8::kLeadBecomes);
  const Table64 trailBecomes = LoadTable(utf8::kTrailBecomes);
  const __m256i leadFolded = LookUp(after, leadBecomes);
  __m256i folded = _mm256_blendv_epi8(here, LookUp(here, trailBecomes), isTrail);
  folded = _mm256_blendv_epi8(folded, leadFolded, isLead);
  const __m256i dropped = _mm256_and_si256(isLead, _mm256_cmpeq_epi8(leadFolded, _mm256_setzero_si256()));
  return Compact32(folded, ~static_cast<unsigned>(_mm256_movemask_epi8(dropped)), dst);
}

// Most blocks have no combining mark and only letters that kCapitalFolds folds; they take a
// shorter way: one lookup of 32 entries, and every lead byte of a letter goes.
struct PlainLookup {
  LetterBytes letter;
  __m256i markLead, first, second;
};

ZUMARO_AVX2 inline PlainLookup LoadPlainLookup() {
  const auto* halves = reinterpret_cast<const __m128i*>(kCapitalFolds.data());
  return {LoadLetterBytes(), _mm256_set1_epi8(static_cast<char>(kUtf8MarkLead)),
          _mm256_broadcastsi128_si256(_mm_loadu_si128(halves)),
          _mm256_broadcastsi128_si256(_mm_loadu_si128(halves + 1))};
}

struct PlainBlock {
  __m256i here, isTrail, trailFolded;
  __m256i unusual;  // a mark's lead byte, or a letter marked 0x80 (its top bit)
};

ZUMARO_AVX2 inline PlainBlock LookAtPlainBlock(const unsigned char* src, const PlainLookup& lookup) {
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - 1));
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  const __m256i isTrail = IsLetter(before, here, lookup.letter);
  const __m256i index = _mm256_and_si256(here, _mm256_set1_epi8(0x1F));
  const __m256i capital =
      _mm256_xor_si256(_mm256_shuffle_epi8(lookup.first, index),
                       _mm256_shuffle_epi8(lookup.second, _mm256_sub_epi8(index, _mm256_set1_epi8(16))));
  const __m256i trailFolded = _mm256_or_si256(capital, _mm256_and_si256(here, _mm256_set1_epi8(0x20)));
  return {here, isTrail, trailFolded,
          _mm256_or_si256(_mm256_cmpeq_epi8(here, lookup.markLead), _mm256_and_si256(isTrail, trailFolded))};
}

// Writes a plain block, every byte but the lead bytes of its letters. A lead byte at its end is
// written as it is; the next block takes it back (`takeBack` 1) when a trail byte starts it.
ZUMARO_AVX2 inline char* FoldPlainBlock(const PlainBlock& block, unsigned takeBack, char* dst) {
  const auto trails = static_cast<unsigned>(_mm256_movemask_epi8(block.isTrail));
  dst -= trails & takeBack;
  return Compact32(_mm256_blendv_epi8(block.here, block.trailFolded, block.isTrail), ~(trails >> 1), dst);
}

// Plain blocks go in a run, two at a time, up to the first pair that holds another block;
// the whole rule folds its first block. Where the run stops, a lead byte it wrote at its end
// is left to what comes next, and so is a block that starts with a mark's trail byte.
ZUMARO_AVX2 inline char* FoldPlainBlocks(const unsigned char* text, std::size_t& i, std::size_t last, char* dst) {
  if (text[i - 1] == kUtf8MarkLead) return dst;
  const PlainLookup lookup = LoadPlainLookup();
  unsigned ranBefore = 0;
  for (; i + 32 <= last; i += 64) {
    const PlainBlock first = LookAtPlainBlock(text + i, lookup);
    const PlainBlock second = LookAtPlainBlock(text + i + 32, lookup);
    if (_mm256_movemask_epi8(_mm256_or_si256(first.unusual, second.unusual)) != 0) break;
    dst = FoldPlainBlock(first, ranBefore, dst);
    dst = FoldPlainBlock(second, 1, dst);
    ranBefore = 1;
  }
  if (ranBefore != 0 && utf8::IsLetter(text[i - 1], text[i])) {
    --i;
    --dst;
  }
  return dst;
}

// Copies 64 bytes; a bit for each that is not ASCII.
ZUMARO_AVX2 inline std::uint64_t CopyNotingOthers(const unsigned char* from, char* to) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), low);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), high);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

}  // namespace

[[gnu::flatten]] ZUMARO_AVX2 std::size_t AsciiStepAvx2(const char* in, std::size_t size, char* out,
                                                       ascii_utf8::Carry& carry, bool last, std::size_t& used) {
  return ascii_utf8::StepInBlocks<64, std::uint64_t, CopyNotingOthers>(in, size, out, carry, last, used);
}

[[gnu::flatten]] ZUMARO_AVX2 std::size_t FoldAvx2(const char* in, std::size_t size, char* out) {
  return utf8::FoldInBlocks<32, 1, FoldAnyBlock, FoldPlainBlocks>(in, size, out);
}

}  // namespace zumaro::utf8_kernels

#endif
