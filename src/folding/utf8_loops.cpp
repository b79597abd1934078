#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "folding/utf8_kernels.h"
#include "folding/utf8_rule.h"

namespace zumaro::utf8_kernels {
namespace {

bool Always() { return true; }

#if defined(ZUMARO_HAS_X86_FOLDING)
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif
#if defined(ZUMARO_HAS_AVX512_FOLDING)
bool HasAvx512Vbmi2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2");
}
#endif

constexpr std::array kLoops = {
    Loop{"scalar", FoldScalar, ascii_utf8::StepScalar, Always},
#if defined(ZUMARO_HAS_X86_FOLDING)
    Loop{"sse2", FoldSse2, AsciiStepSse2, HasSse2},
    Loop{"avx2", FoldAvx2, AsciiStepAvx2, HasAvx2},
#endif
#if defined(ZUMARO_HAS_AVX512_FOLDING)
    Loop{"avx512", FoldAvx512, AsciiStepAvx512, HasAvx512Vbmi2},
#endif
};

const Loop& Choose() {
  const Loop* best = &kLoops.front();
  for (const Loop& loop : kLoops) {
    if (loop.runsHere()) best = &loop;
  }
  const char* asked = std::getenv("ZUMARO_SIMD");
  if (asked == nullptr || *asked == '\0') return *best;
  for (const Loop& loop : kLoops) {
    if (std::string_view(asked) != loop.name) continue;
    if (loop.runsHere()) return loop;
    std::fprintf(stderr, "zumaro: ZUMARO_SIMD=%s: this processor cannot run it; %s is used\n", asked, best->name);
    return *best;
  }
  std::fprintf(stderr, "zumaro: ZUMARO_SIMD=%s is not one of", asked);
  for (const Loop& loop : kLoops) std::fprintf(stderr, " %s", loop.name);
  std::fprintf(stderr, "; %s is used\n", best->name);
  return *best;
}

}  // namespace

std::span<const Loop> Loops() { return kLoops; }

const Loop& ChosenLoop() {
  static const Loop& chosen = Choose();
  return chosen;
}

std::size_t FoldScalar(const char* in, std::size_t size, char* out) {
  const auto* text = reinterpret_cast<const unsigned char*>(in);
  return static_cast<std::size_t>(utf8::FoldBytes(text, 0, size, size, out) - out);
}

}  // namespace zumaro::utf8_kernels
