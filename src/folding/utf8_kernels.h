#pragma once

#include <cstddef>
#include <span>

#include "folding/ascii_utf8.h"

// The loops StripAccentsUtf8 chooses between, by what the processor can do. Each one has its
// contract: `out` has room for `size` bytes and does not overlap `in`; returns the bytes written.
namespace zumaro::utf8_kernels {

using FoldFunction = std::size_t (*)(const char* in, std::size_t size, char* out);

struct Loop {
  const char* name;  // as ZUMARO_SIMD names it
  FoldFunction fold;
  // Mail-safe text's step after the accent table, with the same instruction set.
  ascii_utf8::StepFunction asciiStep;
  bool (*runsHere)();
};

// Every loop built into this program, plainest first.
std::span<const Loop> Loops();

// The loop StripAccentsUtf8 runs: the one ZUMARO_SIMD names, or else the best this processor
// can run. A name it cannot run is told on standard error, and the best one serves.
const Loop& ChosenLoop();

std::size_t FoldScalar(const char* in, std::size_t size, char* out);

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define ZUMARO_HAS_X86_FOLDING 1
// Whether this processor has SSE2: the 32-bit Windows program may run on one without.
inline bool HasSse2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
}
// Copies 32 bytes at a time, stopping only at the lead bytes of the letters that fold.
std::size_t FoldSse2(const char* in, std::size_t size, char* out);
std::size_t AsciiStepSse2(const char* in, std::size_t size, char* out, ascii_utf8::Carry& carry, bool last,
                          std::size_t& used);
// 32 bytes at a time with no branch: byte shuffles look the letters up and compact the result.
std::size_t FoldAvx2(const char* in, std::size_t size, char* out);
std::size_t AsciiStepAvx2(const char* in, std::size_t size, char* out, ascii_utf8::Carry& carry, bool last,
                          std::size_t& used);
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZUMARO_HAS_AVX512_FOLDING 1
// 64 bytes at a time with no branch: byte permutes look the letters up and a byte compress
// drops the lead bytes. Needs AVX-512 VBMI and VBMI2.
std::size_t FoldAvx512(const char* in, std::size_t size, char* out);
std::size_t AsciiStepAvx512(const char* in, std::size_t size, char* out, ascii_utf8::Carry& carry, bool last,
                            std::size_t& used);
#endif

}  // namespace zumaro::utf8_kernels
