#!/usr/bin/env bash
# Runs the driven checks of Zumaro.exe under Wine many times in a row, each run in a fresh Wine
# prefix on a headless X server of its own, and counts the runs that miss: a miss that comes
# once in several runs shows only this way. Keeps the output of every run that missed in LOGS.
#
# Usage: wine_repeat.sh [--runs N] [--checks copies|drive|all|probe|probe-deaf] [--setup plain|qemu-i386] [--keep]
#                       BUILD_DIR [LOGS]
#   --runs N       how many runs (20)
#   --checks       copies: prefixed copies in a row, Kill and Unkill, a held clipboard and the
#                  prefix alone (drive_zumaro --copies 7, some 20 s a run); drive: every check of
#                  drive_zumaro; all: wine_window.sh, the unit tests and the entries too; probe:
#                  no Zumaro, one program copies 30 texts and another watches (clipboard_probe);
#                  probe-deaf: the same, the copying program answering no message sent to it
#   --setup        plain: Wine as it is; qemu-i386: Debian's wine32 beside wine64 (installed when
#                  missing) and qemu-i386 registered with binfmt_misc for the runs, as root, so
#                  that Wine's 32-bit side runs too. The registration is made in a binfmt_misc of
#                  the runs' own where the kernel allows it (Linux 6.7 and later), else in the
#                  machine's, and removed when the script ends, however it ends short of SIGKILL.
#   --keep         keeps the logs of the runs that passed too
# ZUMARO_WINEDEBUG, when set, is Wine's WINEDEBUG for the runs (+clipboard traces the clipboard);
# Wine's output then lands in each missed run's logs.
set -u
runs=20
checks=copies
setup=plain
keep=
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --checks) checks=$2; shift 2 ;;
    --setup) setup=$2; shift 2 ;;
    --keep) keep=yes; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '6,7p' "$0" >&2; exit 2; }
case $checks in
  copies | drive | all | probe | probe-deaf) ;;
  *) echo "--checks copies, drive, all, probe or probe-deaf" >&2; exit 2 ;;
esac
build=$(cd "$1" && pwd)
logs=${2:-$(mktemp -d)}
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prologue.sh"

case $setup in
  plain) ;;
  qemu-i386)
    if [ ! -x /usr/lib/wine/wine ]; then
      echo "== installing Debian's wine32 (i386)"
      dpkg --add-architecture i386 && apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q wine32:i386 >/dev/null || exit 2
    fi
    source "$here/qemu_i386_binfmt.sh"
    if [ -z "${ZUMARO_PRIVATE_BINFMT:-}" ] && private_binfmt_works; then
      # The runs, in a binfmt_misc of their own: no other Wine on the machine sees qemu-i386.
      ZUMARO_PRIVATE_BINFMT=1 with_private_binfmt bash "$0" --runs "$runs" --checks "$checks" --setup "$setup" \
        ${keep:+--keep} "$build" "$logs"
      exit
    fi
    [ -n "${ZUMARO_PRIVATE_BINFMT:-}" ] || echo "note: qemu-i386 is registered for the whole machine during the runs" >&2
    at_exit unregister_qemu_i386
    register_qemu_i386 || exit 2
    /usr/lib/wine/wine --version >/dev/null 2>&1 || { echo "wine32 does not start under qemu-i386" >&2; exit 2; }
    ;;
  *) echo "--setup plain or qemu-i386" >&2; exit 2 ;;
esac

# One run, in a subshell of its own, with a prologue of its own: its Wine session ends with it.
run_once() (
  out=$1
  if [ "$checks" == all ]; then
    bash "$here/wine_window.sh" "$build" "$out"
    exit
  fi
  source "$here/prologue.sh"
  source "$here/wine_session.sh"
  export WINEDEBUG=${ZUMARO_WINEDEBUG:--all}
  start_wine_session || exit 3
  if [ "$checks" == copies ]; then
    (cd "$build" && "$wine" tests/drive_zumaro.exe 'src\Zumaro.exe' --copies 7)
  elif [ "$checks" == probe ]; then
    (cd "$build" && "$wine" tests/clipboard_probe.exe 30)
  elif [ "$checks" == probe-deaf ]; then
    (cd "$build" && "$wine" tests/clipboard_probe.exe --deaf 30)
  else
    (cd "$build" && "$wine" tests/drive_zumaro.exe 'src\Zumaro.exe')
  fi
  status=$?
  # What Wine's own processes (explorer.exe, which carries the clipboard to X) told.
  cp "$work/wineboot.log" "$out/" 2>/dev/null
  exit $status
)

missed=0
missed_runs=
for i in $(seq "$runs"); do
  out=$logs/run$i
  mkdir -p "$out"
  start=$SECONDS
  run_once "$out" >"$out/run.log" 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    echo "run $i: ok ($((SECONDS - start)) s)"
    [ -n "$keep" ] || rm -rf "$out"
  else
    missed=$((missed + 1))
    missed_runs+=" $i"
    echo "run $i: MISSED (status $status, $((SECONDS - start)) s), logs in $out"
    grep -E '^(FAILED|MISSED)|copy to converted clipboard, ms' -A2 "$out/run.log" | sed 's/^/  /'
  fi
done
echo "$missed of $runs runs missed (--checks $checks --setup $setup)${missed_runs:+: runs$missed_runs}"
[ $missed -eq 0 ]
