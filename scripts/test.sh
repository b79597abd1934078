#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the unit and end-to-end tests, the same unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the format check.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zumaro_install "${ZUMARO_BUILD_PACKAGES[@]}" "${ZUMARO_TEST_PACKAGES[@]}"
jobs=$(nproc)

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

echo "== build and test"
cmake -S . -B build -G Ninja -DZUMARO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUMARO_WERROR=ON -DZUMARO_SANITIZE=ON -DZUMARO_GUI=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target zumaro_tests zumaro-strip
ctest --test-dir build-asan --output-on-failure -j "$jobs"
