#pragma once

#include <cstddef>

// The loops StripAccentsUtf8 chooses between, by what the processor can do. Each one has its
// contract: `out` has room for `size` bytes and does not overlap `in`; returns the bytes written.
namespace zumaro::utf8_kernels {

// Runs on every processor: SSE2 where the target has it, plain loops elsewhere.
std::size_t FoldBaseline(const char* in, std::size_t size, char* out);

#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define ZUMARO_HAS_AVX512_FOLDING 1
// Folds 64 bytes at a time without a branch: byte permutes look the letters up and a byte
// compress drops the lead bytes. Needs AVX-512 VBMI and VBMI2.
bool CanFoldWithAvx512();
std::size_t FoldAvx512(const char* in, std::size_t size, char* out);
#endif

}  // namespace zumaro::utf8_kernels
