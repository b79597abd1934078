#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the format check, the unit
# and end-to-end tests of the Linux build (X11 and Wayland), the Debian package's lint, the
# same unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, a short run of each
# fuzz target, the checks of the 32-bit Zumaro.exe, the unit tests as a 32-bit program under
# qemu-i386, the x86_64 Windows build's tests under Wine, and the 32-bit Zumaro.exe under Debian's
# 32-bit Wine through qemu-i386.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zumaro_install "${ZUMARO_BUILD_PACKAGES[@]}" "${ZUMARO_TEST_PACKAGES[@]}"
# Debian's 32-bit Wine, for the shipped 32-bit Zumaro.exe.
zumaro_add_architecture i386
zumaro_install wine32:i386
jobs=$(nproc)

echo "== format"
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

echo "== build and test"
cmake --preset default >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the Debian package"
bash tests/e2e/package_check.sh build

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build build-asan -j "$jobs" --target zumaro_tests zumaro-strip
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzzing, briefly (scripts/fuzz.sh SECONDS for a long run)"
bash scripts/fuzz.sh 15

echo "== Windows: the 32-bit Zumaro.exe, with its tests built (they run from the x86_64 build)"
cmake --preset win32 >/dev/null
cmake --build build-win32 -j "$jobs"
bash tests/e2e/windows_exe_check.sh build-win32/src/Zumaro.exe

echo "== the platform-free code as a 32-bit program, under qemu-i386 with AVX2 and without SSE"
cmake --preset i686 >/dev/null
cmake --build build-i686 -j "$jobs" --target zumaro_tests
ctest --test-dir build-i686 --output-on-failure -j "$jobs"

echo "== Windows: the same source built for x86_64, tested under Wine"
cmake --preset win64 >/dev/null
cmake --build build-win64 -j "$jobs"
bash tests/e2e/wine_window.sh build-win64 build/e2e-artifacts

# Last, and with qemu-i386 registered only for its own programs: the x86_64 runs never see it.
echo "== Windows: the shipped 32-bit Zumaro.exe, under Debian's 32-bit Wine through qemu-i386"
bash tests/e2e/wine32_window.sh build-win32
