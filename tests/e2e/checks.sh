# Counting checks for the end-to-end scripts; source it, call check, and end with checks_summary.
passes=0
failures=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
    passes=$((passes + 1))
  else
    echo "FAILED: $1"
    echo "  expected: $2"
    echo "  actual:   $3"
    failures=$((failures + 1))
  fi
}

checks_summary() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
