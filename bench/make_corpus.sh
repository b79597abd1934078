#!/usr/bin/env bash
# Builds the benchmark texts from Debian's French documentation into DIR (default bench/data):
#   prose.txt      French prose: the Debian FAQ, the maintainers' guide and the manual pages
#   words.txt      the French word list, dense in accents
#   typography.txt the prose as a word processor's typography makes it: ’ for ', no-break
#                  spaces inside « » and before ; : ! ?, – for a spaced hyphen
#   prose-64M.txt  prose.txt repeated to 64 MiB, for whole-process runs through a pipe
#   large/         prose.txt and words.txt, each repeated to 64 MiB, larger than the caches:
#                  ZUMARO_CORPUS=DIR/large runs the benchmarks on them
set -euo pipefail
out=${1:-"$(dirname "$0")/data"}
mkdir -p "$out"
for doc in /usr/share/doc/debian/FAQ/debian-faq.fr.txt.gz /usr/share/dict/french /usr/share/doc/maint-guide-fr/html; do
  [ -e "$doc" ] || { echo "missing $doc: apt-get install debian-faq-fr maint-guide-fr manpages-fr wfrench" >&2; exit 1; }
done
{
  zcat /usr/share/doc/debian/FAQ/debian-faq.fr.txt.gz
  sed -e 's/<[^>]*>//g' /usr/share/doc/maint-guide-fr/html/*.fr.html
  find /usr/share/man/fr -name '*.gz' -print0 | sort -z | xargs -0 zcat | grep -v '^\.'
} | iconv -f UTF-8 -t UTF-8 -c >"$out/prose.txt"
cp /usr/share/dict/french "$out/words.txt"
sed -e "s/\([[:alpha:]]\)'\([[:alpha:]]\)/\1’\2/g" -e 's/« /«\xc2\xa0/g; s/ »/\xc2\xa0»/g' \
  -e 's/ \([;:!?]\)/\xe2\x80\xaf\1/g; s/ - / – /g' "$out/prose.txt" >"$out/typography.txt"
repeat_to_64MiB() {
  : >"$2"
  while [ "$(stat -c %s "$2")" -lt $((64 << 20)) ]; do cat "$1" >>"$2"; done
  truncate -s $((64 << 20)) "$2"
}
repeat_to_64MiB "$out/prose.txt" "$out/prose-64M.txt"
mkdir -p "$out/large"
ln -f "$out/prose-64M.txt" "$out/large/prose.txt"
repeat_to_64MiB "$out/words.txt" "$out/large/words.txt"
ls -l "$out" "$out/large"
