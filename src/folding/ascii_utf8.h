#pragma once

#include <cstddef>

#include "folding/ascii_table.h"

// The step of mail-safe text after the accent table, on UTF-8 bytes: every loop copies ASCII as
// it comes, in blocks as large as its instruction set takes, and hands each other character to
// one rule, which looks it up in the table. Bytes that are not valid UTF-8 are copied unchanged.
namespace zumaro::ascii_utf8 {

// What one call leaves to the next, when the text comes in pieces: the character before the
// next piece, and whether the combining marks after it go.
struct Carry {
  char32_t before = 0;
  bool marksGo = false;
};

// Writes what the bytes of `in` become at `out`, which has room for MostAsciiBytes(size). Unless
// `last`, stops before the end of a piece a character there needs the next bytes for (one cut
// short, a space a closing guillemet may follow); `used` tells how far it went.
using StepFunction = std::size_t (*)(const char* in, std::size_t size, char* out, Carry& carry, bool last,
                                     std::size_t& used);

inline constexpr char32_t kNotACharacter = 0x110000;

struct Character {
  char32_t code;  // kNotACharacter for a byte that starts no valid UTF-8
  std::size_t length;
  bool cut;  // the piece ends before its last byte
};

// The character at in[i], which is not ASCII: a valid UTF-8 sequence, or one byte on its own.
Character Decode(const unsigned char* in, std::size_t i, std::size_t size);

// What FoldCharacter did.
enum class Folded { Done, NeedsMore };

// Folds the character that starts at in[i], which is not ASCII, moving i and dst past it; the
// byte before it, when ASCII, is what `carry` says. Leaves both as they are when it needs bytes
// past the end and `last` is false.
Folded FoldCharacter(const unsigned char* in, std::size_t& i, std::size_t size, char*& dst, Carry& carry, bool last);

// The frame every loop follows: `copied(in + i, dst)` copies kBlock bytes from in + i to dst and
// returns a bit for each one that is not ASCII (all of them may be written, whatever the bits).
template <std::size_t kBlock, typename Mask, Mask (*copied)(const unsigned char* from, char* to)>
std::size_t StepInBlocks(const char* input, std::size_t size, char* out, Carry& carry, bool last, std::size_t& used) {
  const auto* in = reinterpret_cast<const unsigned char*>(input);
  char* dst = out;
  std::size_t i = 0;
  while (i < size) {
    if constexpr (kBlock > 1) {
      if (size - i >= kBlock) {
        const Mask notAscii = copied(in + i, dst);
        if (notAscii == 0) {
          i += kBlock;
          dst += kBlock;
          continue;
        }
        const auto skip = static_cast<std::size_t>(__builtin_ctzll(notAscii));
        i += skip;
        dst += skip;
      }
    }
    if (in[i] < 0x80) {
      *dst++ = static_cast<char>(in[i++]);
    } else if (FoldCharacter(in, i, size, dst, carry, last) == Folded::NeedsMore) {
      break;
    }
  }
  used = i;
  if (i > 0 && in[i - 1] < 0x80) carry = {.before = in[i - 1], .marksGo = ascii::IsAsciiLetter(in[i - 1])};
  return static_cast<std::size_t>(dst - out);
}

std::size_t StepScalar(const char* in, std::size_t size, char* out, Carry& carry, bool last, std::size_t& used);

}  // namespace zumaro::ascii_utf8
