#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (cmake --preset fuzz), and runs each for SECONDS (default 60) from the seeds in tests/fuzz/corpus,
# printing libFuzzer's own summary. Usage: fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zumaro_install cmake ninja-build clang libclang-rt-14-dev
seconds=${1:-60}
out=build-fuzz
cmake --preset fuzz >/dev/null
if ! cmake --build "$out" --target zumaro_fuzz >"$out/build.log" 2>&1; then
  cat "$out/build.log"
  exit 1
fi
declare -A seeds=([fold_utf8]=utf8 [fold_utf16]=utf16 [placement]=placement [cycle]=cycle)
status=0
for target in fold_utf8 fold_utf16 placement cycle; do
  echo "== $target"
  corpus=$out/corpus-$target
  mkdir -p "$corpus"
  "$out/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 -artifact_prefix="$out/$target-" \
    "$corpus" "tests/fuzz/corpus/${seeds[$target]}" 2>"$out/$target.log" || status=1
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|#[0-9]+ *DONE|ERROR|SUMMARY' "$out/$target.log" || true
done
exit $status
