#pragma once

#include <array>
#include <cstddef>

#include "folding/accent_table.h"

// What each byte of UTF-8 text becomes, seen from the bytes around it: one byte before and
// after, two before for a combining mark's trail byte. Every UTF-8 loop follows this rule, so
// a block of text can be folded wherever it starts, given its neighbours.
namespace zumaro::utf8 {

constexpr bool IsTrail(unsigned char b) { return b >= 0x80 && b <= 0xBF; }
// True for the two bytes of a letter of the table.
constexpr bool IsLetter(unsigned char lead, unsigned char trail) { return lead == kUtf8Lead && IsTrail(trail); }

// Indexed by a trail byte's low six bits, that is by the letter less U+00C0: what the lead
// byte becomes (0 where it goes) and what the trail byte becomes.
inline constexpr std::array<unsigned char, 64> kLeadBecomes = [] {
  std::array<unsigned char, 64> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view folded = kAccentTable[i];
    table[i] = folded.empty() ? kUtf8Lead : folded.size() == 2 ? folded[0] : 0;
  }
  return table;
}();
inline constexpr std::array<unsigned char, 64> kTrailBecomes = [] {
  std::array<unsigned char, 64> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view folded = kAccentTable[i];
    table[i] = folded.empty() ? 0x80 + i : folded.back();
  }
  return table;
}();

// The mark whose UTF-8 trail byte (after kUtf8MarkLead) is `trail`.
constexpr char32_t MarkOf(unsigned char trail) { return kFirstMark + (trail & 0x3F); }

// Writes what text[i] becomes at dst (nothing, or one byte); returns the next place to write.
inline char* FoldByteAt(const unsigned char* text, std::size_t i, std::size_t size, char* dst) {
  const unsigned char b = text[i];
  if (b < 0x80) {
    *dst = static_cast<char>(b);
    return dst + 1;
  }
  const unsigned char prev = i > 0 ? text[i - 1] : 0;
  const unsigned char next = i + 1 < size ? text[i + 1] : 0;
  if (IsLetter(b, next)) {
    const unsigned char lead = kLeadBecomes[next & 0x3F];
    if (lead != 0) *dst++ = static_cast<char>(lead);
    return dst;
  }
  if (IsLetter(prev, b)) {
    *dst = static_cast<char>(kTrailBecomes[b & 0x3F]);
    return dst + 1;
  }
  if (b == kUtf8MarkLead && IsTrail(next) && FoldsWithMark(prev, MarkOf(next))) return dst;
  if (prev == kUtf8MarkLead && IsTrail(b) && i >= 2 && FoldsWithMark(text[i - 2], MarkOf(b))) return dst;
  *dst = static_cast<char>(b);
  return dst + 1;
}

// What FoldByteAt writes for kUtf8Lead and the trail byte after it, both at once.
inline char* FoldLetter(unsigned char trail, char* dst) {
  const unsigned char lead = kLeadBecomes[trail & 0x3F];
  *dst = static_cast<char>(lead);
  dst += lead != 0;
  *dst = static_cast<char>(kTrailBecomes[trail & 0x3F]);
  return dst + 1;
}

// True for the bytes whose fate the rule decides (lead bytes it looks at); every other byte
// that follows none of them stays as it is.
constexpr bool IsLookedAt(unsigned char b) { return b == kUtf8Lead || b == kUtf8MarkLead; }

// Folds positions [from, to) of the `size` bytes of text one at a time.
inline char* FoldBytes(const unsigned char* text, std::size_t from, std::size_t to, std::size_t size, char* dst) {
  for (std::size_t i = from; i < to; ++i) dst = FoldByteAt(text, i, size, dst);
  return dst;
}

// The frame of a block loop: `block(text, i, size, dst)` folds the kBlock positions from i,
// where it may read one byte before them and kAhead bytes after, and returns the next place to
// write; the first position and the last few go one at a time. Since no position writes more
// than its own byte, dst never runs ahead of the position it folds.
// A loop may also fold its usual blocks in a run, keeping what it needs in registers from one
// to the next: `run(text, i, last, dst)` folds blocks from i for as long as it can and i is
// at most `last`, moving i on, and leaves the block it stops at to `block`.
// Each loop is flattened, so that the frame and the block compile for its instruction set.
using FoldBlock = char* (*)(const unsigned char* text, std::size_t i, std::size_t size, char* dst);
using FoldRun = char* (*)(const unsigned char* text, std::size_t& i, std::size_t last, char* dst);
template <std::size_t kBlock, std::size_t kAhead, FoldBlock block, FoldRun run = nullptr>
std::size_t FoldInBlocks(const char* in, std::size_t size, char* out) {
  const auto* text = reinterpret_cast<const unsigned char*>(in);
  char* dst = out;
  std::size_t i = 0;
  if (size >= kBlock + kAhead + 1) {
    dst = FoldByteAt(text, 0, size, dst);
    const std::size_t last = size - kBlock - kAhead;
    for (i = 1; i <= last; i += kBlock) {
      if constexpr (run != nullptr) {
        dst = run(text, i, last, dst);
        if (i > last) break;
      }
      dst = block(text, i, size, dst);
    }
  }
  dst = FoldBytes(text, i, size, size, dst);
  return static_cast<std::size_t>(dst - out);
}

}  // namespace zumaro::utf8
