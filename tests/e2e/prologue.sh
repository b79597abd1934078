# The opening of every end-to-end script, and of the benchmarks that drive the real programs;
# source it first. It makes the script's work folder, $work, and sets its one EXIT trap: every
# process whose id the script added to started_pids is ended, the last started first, the
# clean-ups registered with at_exit run in their place among them, and the work folder goes.
# It brings the checks (checks.sh) and load_facts.
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

work=$(mktemp -d)
started_pids=()
# The clean-ups, and for each how many processes had been started when it was registered.
exit_steps=()
exit_marks=()

# Registers a command to run when the script exits: after the processes started since are
# ended, before those started earlier (a session's runtime folder goes once its compositor has
# ended, a Wine prefix's processes end before its X server).
at_exit() {
  exit_marks+=("${#started_pids[@]}")
  exit_steps+=("$(printf '%q ' "$@")")
}

end_pid() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

end_everything() {
  local pid=${#started_pids[@]} step mark
  for ((step = ${#exit_steps[@]} - 1; step >= -1; step--)); do
    mark=0
    [ "$step" -ge 0 ] && mark=${exit_marks[step]}
    while [ "$pid" -gt "$mark" ]; do
      pid=$((pid - 1))
      end_pid "${started_pids[pid]}"
    done
    [ "$step" -ge 0 ] && eval "${exit_steps[step]}"
  done
  rm -rf "$work"
  return 0
}
trap end_everything EXIT
# Interrupted, the script still ends what it started.
trap 'exit 130' INT TERM HUP

# Sources what the build that made $1 (one of its programs, or its folder) read from the
# sources for the checks: the version, kVersion, and the texts the scripts look for on the
# screen, each named as in src/window/texts.h (kFormCaption, kApplicationTitle,
# kNothingToConvertTitle, kCommandFailureTitle, kAboutTitleStart, kAboutTitleDate).
load_facts() {
  local folder
  folder=$(realpath -- "$1") || exit 1
  until [ -f "$folder/CMakeCache.txt" ]; do
    if [ "$folder" == / ]; then
      echo "$1 is not in a CMake build folder, where the build writes the facts the checks need" >&2
      exit 1
    fi
    folder=$(dirname "$folder")
  done
  if [ ! -f "$folder/tests/e2e_facts.sh" ]; then
    echo "$folder/tests/e2e_facts.sh is missing: configure $folder with ZUMARO_TESTS=ON" >&2
    exit 1
  fi
  source "$folder/tests/e2e_facts.sh"
}
