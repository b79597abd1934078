#!/usr/bin/env bash
# Runs the zumaro-strip program as a script would: pipes, files, errors and exit codes.
set -u
strip=$1
source "$(dirname "$0")/prologue.sh"
load_facts "$strip"

check "folds standard input" "Eleve a Noel, AE0 3 X 4 - 2" "$(printf 'Élève à Noël, ÆØ 3 × 4 ÷ 2' | "$strip")"
check "keeps invalid bytes" "$(printf 'a\xc3\xff\xe9b' | od -An -tx1)" "$(printf 'a\xc3\xff\xe9b' | "$strip" | od -An -tx1)"
check "folds decomposed letters" "Eleve a Noel Y$(printf '\xcc\x88')" "$(printf 'E\xcc\x81le\xcc\x80ve a\xcc\x80 Noe\xcc\x88l Y\xcc\x88' | "$strip")"
# Each loop by name, where the processor has it; a loop it lacks or an unknown name is said and
# the best one serves.
for simd in scalar sse2 avx2 avx512 nosuchloop; do
  folded=$(printf 'Élève à Noël' | ZUMARO_SIMD=$simd "$strip" 2>"$work/err")
  said=$([ -s "$work/err" ] && grep -q "^zumaro: ZUMARO_SIMD=$simd" "$work/err" && echo said || echo silent)
  [ "$simd" == nosuchloop ] && check "an unknown loop is said" said "$said"
  check "ZUMARO_SIMD=$simd folds ($said)" "Eleve a Noel" "$folded"
done
# Mail-safe text, for every loop: French typography and the letters the accent table leaves.
for simd in scalar sse2 avx2 avx512; do
  check "--ascii with ZUMARO_SIMD=$simd" "l'ete \"chaud\" : coeur, Strasse, 5 EUR... l-z" \
    "$(printf 'l’été «\u00a0chaud\u00a0»\u202f: cœur, Straße, 5\u00a0€… ł–ž' | ZUMARO_SIMD=$simd "$strip" --ascii 2>/dev/null)"
done
check "without --ascii, they stay" "l’ete « chaud » : cœur" "$(printf 'l’été « chaud » : cœur' | "$strip")"
check "version" "zumaro-strip $kVersion" "$("$strip" --version)"
"$strip" --help | grep -q '^Usage: zumaro-strip' && check "help" ok ok || check "help" ok missing

printf 'première\n' >"$work/one"
printf 'deuxième\n' >"$work/two"
out=$("$strip" "$work/one" "$work/missing" - "$work/two" <<<"entrée" 2>"$work/err")
code=$?
check "files in order, a missing one skipped" "$(printf 'premiere\nentree\ndeuxieme')" "$out"
check "exit code after a missing file" 1 "$code"
grep -q "cannot open '$work/missing'" "$work/err" && check "names the missing file" ok ok || check "names the missing file" ok "$(cat "$work/err")"

"$strip" "$work" >/dev/null 2>"$work/err"
check "a folder is reported as unreadable" 1 "$?"
grep -q "cannot read '$work': Is a directory" "$work/err" && check "names the folder" ok ok || check "names the folder" ok "$(cat "$work/err")"

"$strip" --frobnicate </dev/null >/dev/null 2>"$work/err"
check "unknown option exit code" 2 "$?"

# A large file whose accents fall on every read boundary, against sed's folding of the same text.
line="Œuvre à l'été déjà ÿ ß ×÷ æ"
for _ in $(seq 18); do line="$line$line"; done  # 2^18 lines' worth of text
printf '%s\n' "$line" >"$work/big"
if "$strip" <"$work/big" | cmp -s - <(sed -e 's/à/a/g; s/é/e/g; s/ÿ/y/g; s/×/X/g; s/÷/-/g; s/æ/ae/g' "$work/big"); then
  check "large file" ok ok
else
  check "large file" ok different
fi

checks_summary
