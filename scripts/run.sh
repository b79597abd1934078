#!/usr/bin/env bash
# Installs what is missing, builds Zumaro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zumaro_install "${ZUMARO_BUILD_PACKAGES[@]}"
# The main build without its tests, whose packages only scripts/test.sh installs.
cmake --preset default -DZUMARO_TESTS=OFF -DZUMARO_WERROR=OFF >/dev/null
cmake --build build
if [ -x build/src/zumaro ]; then
  exec build/src/zumaro "$@"
fi
# Without the window, show the folding on a sample.
echo "Élève à Noël, ÆØÅ æøå, 3 × 4 ÷ 2" | build/src/zumaro-strip
