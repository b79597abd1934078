#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for SECONDS (default 60) from the seeds in tests/fuzz/corpus, printing
# libFuzzer's own summary. Usage: fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zumaro_install clang libclang-rt-14-dev
seconds=${1:-60}
out=build-fuzz
mkdir -p "$out" "$out/generated"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc -Itests)
folding=(src/folding/strip_accents.cpp src/folding/strip_accents_utf8.cpp src/folding/utf8_avx2.cpp src/folding/utf8_avx512.cpp
  src/folding/utf8_loops.cpp src/folding/utf8_sse2.cpp src/folding/utf8_stream_folder.cpp)
declare -A sources=(
  [fold_utf8]="tests/fuzz/fold_utf8.cpp ${folding[*]}"
  [fold_utf16]="tests/fuzz/fold_utf16.cpp ${folding[*]}"
  [placement]="tests/fuzz/placement.cpp src/window/placement.cpp"
  [cycle]="tests/fuzz/cycle.cpp src/window/conversion_cycle.cpp src/window/modal_boxes.cpp ${folding[*]}"
)
declare -A seeds=([fold_utf8]=utf8 [fold_utf16]=utf16 [placement]=placement [cycle]=cycle)
status=0
for target in fold_utf8 fold_utf16 placement cycle; do
  echo "== $target"
  # shellcheck disable=SC2086
  clang++ "${flags[@]}" ${sources[$target]} -o "$out/$target"
  corpus=$out/corpus-$target
  mkdir -p "$corpus"
  "$out/$target" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 -artifact_prefix="$out/$target-" "$corpus" \
    "tests/fuzz/corpus/${seeds[$target]}" 2>"$out/$target.log" || status=1
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|#[0-9]+ *DONE|ERROR|SUMMARY' "$out/$target.log" || true
done
exit $status
