#!/usr/bin/env bash
# Installs what is missing, builds Zumaro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zumaro_install "${ZUMARO_BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DZUMARO_TESTS=OFF >/dev/null
cmake --build build
if [ -x build/src/zumaro ]; then
  exec build/src/zumaro "$@"
fi
# Without the window, show the folding on a sample.
echo "Élève à Noël, ÆØÅ æøå, 3 × 4 ÷ 2" | build/src/zumaro-strip
