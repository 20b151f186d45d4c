#!/usr/bin/env bash
# Looks for tests that pass or fail by luck: runs the suite without the soak through scripts/test.sh,
# each test up to N times in a row (ctest --repeat until-fail:N, so a test stops at its first
# failure), then names every test that failed and after how many runs. Exits 1 when one did.
#   scripts/flaky.sh N [ctest arguments...]     e.g. scripts/flaky.sh 10, scripts/flaky.sh 20 -R Keyboard
# The whole output is kept in build/flaky-<time>.log.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
n=${1:-}
if ! [[ $n =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/flaky.sh N [ctest arguments...]   (N: how many times each test runs)" >&2
  exit 2
fi
shift
mkdir -p "$root/build"
log=$root/build/flaky-$(date -u +%Y%m%d-%H%M%S).log
start=$SECONDS
"$root/scripts/test.sh" -E Soak --repeat until-fail:"$n" "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
minutes=$(((SECONDS - start + 30) / 60))

# ctest prints one line per run: "  Test #12: Name .....   Passed    1.02 sec" (or ***Failed,
# ***Timeout, ***Exception: ..., ***Skipped), with "9/155 " in front for a test's last run.
summary=$(awk '
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^ *Test +#[0-9]+: / {
    line = $0
    sub(/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: /, "", line)
    name = line
    sub(/ .*/, "", name)
    # After the name may come "  # GetParam() = ...", then the dots, then the outcome.
    status = substr(line, length(name) + 1)
    sub(/^.*[.][.][.]+/, "", status)
    sub(/^ +/, "", status)
    sub(/^\*+/, "", status)
    sub(/ +[0-9.]+ sec.*$/, "", status)
    runs[name]++
    # A disabled test is not run, as a skipped one is not.
    if (status !~ /^(Passed|Skipped|Not Run \(Disabled\))/) { failed[name]++; how[name] = status }
  }
  END {
    for (t in runs) { tests++; total += runs[t] }
    for (t in failed) printf "  %-90s failed %d of %d runs (%s)\n", t, failed[t], runs[t], how[t]
    printf "TOTAL %d %d\n", tests, total
  }' "$log")
totals=$(grep '^TOTAL ' <<<"$summary")
failures=$(grep -v '^TOTAL ' <<<"$summary" | sort || true)
read -r _ tests runs <<<"$totals"

echo
echo "flaky.sh: up to $n runs of each test, $tests tests, $runs runs in all, $minutes min; log: $log"
if [ -n "$failures" ]; then
  echo "flaky.sh: these failed (a test stops at its first failure):"
  echo "$failures"
  exit 1
fi
if [ "$rc" -ne 0 ]; then
  echo "flaky.sh: no test failed, but the run ended with $rc (see the log)"
  exit "$rc"
fi
if [ "${tests:-0}" -eq 0 ]; then
  echo "flaky.sh: no test ran (see the log)"
  exit 1
fi
echo "flaky.sh: no failure"
