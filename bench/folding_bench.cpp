// StripAccents against a memcpy of the same bytes, on French prose and on a word list.
// The texts come from bench/make_corpus.sh; set ZUMARO_CORPUS to its folder if it is elsewhere.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "folding/strip_accents.h"
#include "folding/utf8_kernels.h"

namespace {

std::string ReadCorpus(const std::string& name) {
  const char* dir = std::getenv("ZUMARO_CORPUS");
  const std::string path = std::string(dir ? dir : ZUMARO_DEFAULT_CORPUS) + "/" + name;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "cannot read " << path << ": run bench/make_corpus.sh first\n";
    std::exit(1);
  }
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// UTF-16 of valid UTF-8 text (the corpus is checked valid when it is made).
std::u16string Utf16Of(const std::string& utf8) {
  std::u16string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    std::size_t n;
    if (b < 0x80) {
      c = b, n = 1;
    } else if (b < 0xE0) {
      c = b & 0x1F, n = 2;
    } else if (b < 0xF0) {
      c = b & 0x0F, n = 3;
    } else {
      c = b & 0x07, n = 4;
    }
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += n;
    if (c >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(c);
    }
  }
  return text;
}

// Where the output starts past its buffer's page, against the input's.
const std::size_t kSkew = std::getenv("ZUMARO_SKEW") ? std::strtoul(std::getenv("ZUMARO_SKEW"), nullptr, 10) : 0;

// 0: prose, 1: words, 2: the prose with a word processor's typography.
const std::string& Corpus(int which) {
  static const std::string prose = ReadCorpus("prose.txt");
  static const std::string words = ReadCorpus("words.txt");
  static const std::string typography = ReadCorpus("typography.txt");
  return which == 0 ? prose : which == 1 ? words : typography;
}

void Label(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(state.range(0) == 0 ? "prose" : state.range(0) == 1 ? "words" : "typography");
}

void BM_MemcpyUtf8(benchmark::State& state) {
  const std::string& in = Corpus(static_cast<int>(state.range(0)));
  std::string out(in.size(), 'x');
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Label(state, in.size());
}

void BM_FoldUtf8(benchmark::State& state, zumaro::utf8_kernels::FoldFunction fold) {
  const std::string& in = Corpus(static_cast<int>(state.range(0)));
  std::string out(in.size() + kSkew, 'x');
  for (auto _ : state) {
    benchmark::DoNotOptimize(fold(in.data(), in.size(), out.data() + kSkew));
    benchmark::ClobberMemory();
  }
  Label(state, in.size());
}

// Mail-safe text with one loop: the accent table's folding, then its step to plain ASCII.
void BM_AsciiUtf8(benchmark::State& state, const zumaro::utf8_kernels::Loop* loop) {
  const std::string& in = Corpus(static_cast<int>(state.range(0)));
  std::string folded(in.size(), 'x');
  std::string out(zumaro::MostAsciiBytes(in.size()) + kSkew, 'x');
  for (auto _ : state) {
    const std::size_t size = loop->fold(in.data(), in.size(), folded.data());
    zumaro::ascii_utf8::Carry carry;
    std::size_t used = 0;
    benchmark::DoNotOptimize(loop->asciiStep(folded.data(), size, out.data() + kSkew, carry, true, used));
    benchmark::ClobberMemory();
  }
  Label(state, in.size());
}

void BM_ReferenceUtf8(benchmark::State& state) {
  const std::string& in = Corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zumaro::reference::StripAccentsUtf8(in));
  Label(state, in.size());
}

void BM_MemcpyUtf16(benchmark::State& state) {
  const std::u16string in = Utf16Of(Corpus(static_cast<int>(state.range(0))));
  std::u16string out(in.size(), u'x');
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size() * sizeof(char16_t));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Label(state, in.size() * sizeof(char16_t));
}

void BM_StripAccentsUtf16(benchmark::State& state) {
  const std::u16string in = Utf16Of(Corpus(static_cast<int>(state.range(0))));
  std::u16string out(zumaro::FoldedSize(in), u'x');
  for (auto _ : state) {
    benchmark::DoNotOptimize(zumaro::StripAccents(in.data(), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  Label(state, in.size() * sizeof(char16_t));
}

// Mail-safe text in UTF-16: the accent table's folding, then its step to plain ASCII.
void BM_AsciiUtf16(benchmark::State& state) {
  const std::u16string in = Utf16Of(Corpus(static_cast<int>(state.range(0))));
  std::u16string folded(zumaro::FoldedSize(in), u'x');
  std::u16string out(folded.size() * 3, u'x');
  for (auto _ : state) {
    const std::size_t size = zumaro::StripAccents(in.data(), in.size(), folded.data());
    benchmark::DoNotOptimize(zumaro::ToPlainAscii(folded.data(), size, out.data()));
    benchmark::ClobberMemory();
  }
  Label(state, in.size() * sizeof(char16_t));
}

void BM_ReferenceUtf16(benchmark::State& state) {
  const std::u16string in = Utf16Of(Corpus(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(zumaro::reference::StripAccents(in));
  Label(state, in.size() * sizeof(char16_t));
}

}  // namespace

BENCHMARK(BM_MemcpyUtf8)->Arg(0)->Arg(1);
BENCHMARK(BM_ReferenceUtf8)->Arg(0)->Arg(1);
BENCHMARK(BM_MemcpyUtf16)->Arg(0)->Arg(1);
BENCHMARK(BM_StripAccentsUtf16)->Arg(0)->Arg(1);
BENCHMARK(BM_ReferenceUtf16)->Arg(0)->Arg(1);
BENCHMARK(BM_AsciiUtf16)->Arg(0)->Arg(1)->Arg(2);

// What this processor runs, as BM_StripAccentsUtf8, and each loop it can run, as BM_Utf8/<name>
// and, for mail-safe text, BM_AsciiUtf8/<name>.
int main(int argc, char** argv) {
  const zumaro::utf8_kernels::FoldFunction chosen = zumaro::StripAccentsUtf8;
  benchmark::RegisterBenchmark("BM_StripAccentsUtf8", BM_FoldUtf8, chosen)->Arg(0)->Arg(1);
  for (const zumaro::utf8_kernels::Loop& loop : zumaro::utf8_kernels::Loops()) {
    if (!loop.runsHere()) continue;
    benchmark::RegisterBenchmark((std::string("BM_Utf8/") + loop.name).c_str(), BM_FoldUtf8, loop.fold)->Arg(0)->Arg(1);
    benchmark::RegisterBenchmark((std::string("BM_AsciiUtf8/") + loop.name).c_str(), BM_AsciiUtf8, &loop)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
