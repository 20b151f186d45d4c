#!/usr/bin/env bash
# Measures what the tests catch: puts one-line faults (scripts/mutants.list), one at a time, into a
# scratch copy of this tree, builds it, runs tests against it, and says for each "caught" (a test
# failed) or "missed" (they passed). Last line: "mutants: N caught, M missed".
#   scripts/mutants.sh [--whole] [NAME...]    only the faults whose name contains one of the NAMEs
# Two modes, two figures:
#   (default)  the tests the list names for each fault (its "tests:" pattern): what the tests written
#              for those faults catch. A failure counts as in --whole, only when confirmed;
#   --whole    the whole suite without the soak, for each fault, stopping at the first failure: what
#              the suite catches. A failure counts only when the tests that failed fail again with the
#              fault and pass without it (both rerun); tests that do not are set aside and the rest of
#              the suite runs on. The tests the list names for the fault run first (the order does
#              not change what fails, only how long a caught fault takes).
# A fault whose text no longer occurs exactly once in its file, that does not compile, or whose
# pattern selects no test is an error, neither caught nor missed; errors and misses make the exit
# code non-zero, except a miss the list expects ("expect: missed <why>"), which is reported as such.
# Before any fault, the tests that will run must pass on the unchanged program.
#
# The scratch copy (the tracked and new files of this tree as they are now, uncommitted changes
# included) keeps one 64-bit test build of its own (and, for --whole, the 32-bit release), so that a
# fault costs the build of one file and the links. Not part of .ci/run: it builds once per fault.
# Environment:
#   TREVELYX_MUTANTS_DISPLAY  the first of the eight X displays it uses (default 120: :120 for the
#     main desktop, then the in-process tests', the second end-to-end desktop's, the 32-bit
#     release's, the soak's, 144 DPI, two monitors, no visual style), so that it runs beside test.sh;
#   TREVELYX_MUTANTS_WORK  its scratch directory (default build/mutants); two runs side by side each
#     need their own, and their own displays;
#   TREVELYX_MUTANTS_JOBS  build jobs (default 1; the first build of a new scratch copy is long).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
list=$root/scripts/mutants.list
mode=named
while [ $# -gt 0 ]; do
  case "$1" in
    --whole) mode=whole; shift ;;
    --) shift; break ;;
    -*) echo "usage: scripts/mutants.sh [--whole] [NAME...]" >&2; exit 2 ;;
    *) break ;;
  esac
done
work=${TREVELYX_MUTANTS_WORK:-$root/build/mutants}
jobs=${TREVELYX_MUTANTS_JOBS:-1}
tree=$work/tree
build=$tree/build/x64
base=${TREVELYX_MUTANTS_DISPLAY:-120}
base=${base#:}
targets=(Trevelyx trevelyx_unit trevelyx_e2e trevelyx_screens trevelyx_look desktop_keeper pixel_sampler)
start=$SECONDS

# --- The list: blocks of "name:", "file:", "tests:" (a ctest -R pattern), "old:" and "new:" lines,
# the text after "old: " and "new: " taken exactly as written, and an optional "expect: missed <why>".
names=() files=() patterns=() olds=() news=() expects=()
parse_list() {
  local line name="" file="" tests="" old="" new="" expect="" have_old=0 have_new=0 n=0
  flush() {
    [ -n "$name" ] || return 0
    if [ -z "$file" ] || [ -z "$tests" ] || [ $have_old -eq 0 ] || [ $have_new -eq 0 ]; then
      echo "mutants.sh: $list: fault '$name' lacks file:, tests:, old: or new:" >&2
      exit 2
    fi
    names+=("$name") files+=("$file") patterns+=("$tests") olds+=("$old") news+=("$new") expects+=("$expect")
    name="" file="" tests="" old="" new="" expect="" have_old=0 have_new=0
  }
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    case "$line" in
      name:*) flush; name=${line#name:}; name=${name# } ;;
      file:*) file=${line#file:}; file=${file# } ;;
      tests:*) tests=${line#tests:}; tests=${tests# } ;;
      old:*) old=${line#old:}; old=${old# }; have_old=1 ;;
      new:*) new=${line#new:}; new=${new# }; have_new=1 ;;
      expect:*)
        expect=${line#expect:}; expect=${expect# }
        case "$expect" in
          missed\ ?*) expect=${expect#missed } ;;
          *) echo "mutants.sh: $list:$n: expect: takes \"missed <why>\": $line" >&2; exit 2 ;;
        esac ;;
      '' | '#'*) ;;
      *) echo "mutants.sh: $list:$n: cannot read: $line" >&2; exit 2 ;;
    esac
  done <"$list"
  flush
}
parse_list

selected=()
for i in "${!names[@]}"; do
  if [ $# -eq 0 ]; then selected+=("$i"); continue; fi
  for want in "$@"; do
    if [[ ${names[$i]} == *"$want"* ]]; then selected+=("$i"); break; fi
  done
done
[ ${#selected[@]} -gt 0 ] || { echo "mutants.sh: no fault's name contains any of: $*" >&2; exit 2; }

# --- The scratch copy: files whose content changed are copied (with a new time, so that they are
# rebuilt); files gone from this tree are removed from the copy.
sync_tree() {
  mkdir -p "$tree"
  local f have want
  want=$(mktemp)
  (cd "$root" && git ls-files -co --exclude-standard) | sort >"$want"
  while IFS= read -r f; do
    [ -f "$root/$f" ] || continue
    if ! cmp -s "$root/$f" "$tree/$f"; then
      mkdir -p "$(dirname "$tree/$f")"
      cp "$root/$f" "$tree/$f"
    fi
  done <"$want"
  have=$(mktemp)
  (cd "$tree" && find . -path ./build -prune -o -type f -print | sed 's|^\./||') | sort >"$have"
  comm -23 "$have" "$want" | while IFS= read -r f; do rm -f "$tree/$f"; done
  rm -f "$want" "$have"
}
sync_tree

# Every fault must apply now: its text once in its file.
# apply FILE OLD NEW: writes the fault into the copy; prints why not and fails when it cannot.
apply() {
  python3 - "$@" <<'EOF'
import sys
path, old, new = sys.argv[1], sys.argv[2], sys.argv[3]
try:
    text = open(path, encoding="utf-8", newline="").read()
except OSError as e:
    print("cannot read %s: %s" % (path, e.strerror)); sys.exit(1)
count = text.count(old)
if count != 1:
    print("the text occurs %d times in %s, not once" % (count, path)); sys.exit(1)
open(path, "w", encoding="utf-8", newline="").write(text.replace(old, new))
EOF
}
errors=0
declare -A broken=()
for i in "${selected[@]}"; do
  why=$(python3 - "$tree/${files[$i]}" "${olds[$i]}" <<'EOF'
import sys
try:
    text = open(sys.argv[1], encoding="utf-8", newline="").read()
except OSError as e:
    print("cannot read the file: %s" % e.strerror); sys.exit(0)
n = text.count(sys.argv[2])
if n != 1: print("the text occurs %d times, not once" % n)
EOF
)
  if [ -n "$why" ]; then
    broken[$i]="no longer applies: $why"
  fi
done

# --- The build: one configure, on displays of its own.
displays=()
for k in 0 1 2 3 4 5 6 7; do displays+=(":$((base + k))"); done
cmake -S "$tree" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-x86_64.cmake" -DTREVELYX_TESTS=ON \
  -DTREVELYX_RELEASE_EXE="$tree/build/win32/Trevelyx.exe" \
  -DTREVELYX_UNIT_DISPLAY="${displays[1]}" -DTREVELYX_E2E2_DISPLAY="${displays[2]}" \
  -DTREVELYX_WIN32_DISPLAY="${displays[3]}" -DTREVELYX_SOAK_DISPLAY="${displays[4]}" \
  -DTREVELYX_DPI_DISPLAY="${displays[5]}" -DTREVELYX_MONITORS_DISPLAY="${displays[6]}" \
  -DTREVELYX_CLASSIC_DISPLAY="${displays[7]}" >/dev/null
release=$tree/build/win32
if [ "$mode" = whole ]; then
  # The suite runs the 32-bit release too.
  cmake -S "$tree" -B "$release" -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-i686.cmake" >/dev/null
fi
build_log=$work/build.log
build_all() {
  nice cmake --build "$build" -j"$jobs" --target "${targets[@]}" >"$build_log" 2>&1 || return 1
  [ "$mode" != whole ] || nice cmake --build "$release" -j"$jobs" --target Trevelyx >>"$build_log" 2>&1
}
echo "mutants.sh: building the scratch copy in $build"
if ! build_all; then
  tail -n 30 "$build_log" >&2
  echo "mutants.sh: the unchanged program does not build (see $build_log)" >&2
  exit 1
fi

# --- The tests' surroundings, as scripts/test.sh makes them, with our own displays and prefixes.
export TREVELYX_DISPLAY=${displays[0]}
export TREVELYX_PREFIX=$tree/build/wine
export TREVELYX_LINGER=${TREVELYX_LINGER:-60}
export TREVELYX_DESKTOP_KEEPER=$build/desktop_keeper.exe
TREVELYX_STARTED_DIR=$(mktemp -d)
export TREVELYX_STARTED_DIR
current=""
cleanup() {
  # A fault left in the copy is taken out again.
  if [ -n "$current" ]; then cp "$work/original" "$tree/${files[$current]}"; fi
  for prefix in "$TREVELYX_PREFIX" "$build"/wine-*/; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  done
  for file in "$TREVELYX_STARTED_DIR"/*.pid; do
    [ -f "$file" ] && kill "$(cat "$file")" 2>/dev/null || true
  done
  rm -rf "$TREVELYX_STARTED_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
warm() {  # display prefix
  TREVELYX_DISPLAY=$1 TREVELYX_PREFIX=$2 "$tree/scripts/wine-env.sh" cmd.exe /c exit >/dev/null ||
    { echo "mutants.sh: could not prepare Wine in $2 (see above)" >&2; exit 1; }
}
warm "${displays[0]}" "$TREVELYX_PREFIX"
warm "${displays[1]}" "$build/wine-unit"
warm "${displays[2]}" "$build/wine-e2e2"

cd "$build"
test_numbers() {  # pattern: the numbers of the tests it selects, one a line
  ctest -N -R "$1" 2>/dev/null | sed -n 's/^ *Test *#\([0-9]*\):.*/\1/p'
}

# The tests a ctest log reports failed (not those it skipped or that are disabled).
failed_lines() { { grep -E '^\s+[0-9]+ - ' "$1" || true; } | { grep -vE '\((Skipped|Disabled|Not Run)\)\s*$' || true; }; }
# Their numbers, comma-separated.
failed_numbers() { failed_lines "$1" | sed -E 's/^\s+([0-9]+) - .*/\1/' | sort -nu | paste -sd, -; }
# --- Without faults, every selected pattern must select tests, and the tests that will run must
# pass: in the named mode the selected patterns' tests together, by number (a regular expression of
# every pattern would be too large for ctest); in the whole mode the suite without the soak.
numbers=$(mktemp)
for i in "${selected[@]}"; do
  [ -n "${broken[$i]:-}" ] && continue
  found=$(test_numbers "${patterns[$i]}")
  if [ -z "$found" ]; then
    broken[$i]="its tests pattern selects no test: ${patterns[$i]}"
    continue
  fi
  echo "$found" >>"$numbers"
done
union=$(sort -nu "$numbers" | paste -sd, -)
rm -f "$numbers"
suite=(-LE soak)  # the whole mode's tests
if [ "$mode" = whole ]; then
  echo "mutants.sh: the whole suite without the soak on the unchanged program"
  if ! ctest "${suite[@]}" --timeout 300 -j5 --output-on-failure >"$work/baseline.log" 2>&1; then
    # A test that fails once and passes alone is named, and the faults are run all the same: each
    # failure with a fault is checked again anyway.
    failed_lines "$work/baseline.log" >&2
    again=$(failed_numbers "$work/baseline.log")
    if [ -z "$again" ] || ! ctest -I "0,0,0,$again" --timeout 300 -j3 --output-on-failure >"$work/baseline-again.log" 2>&1; then
      echo "mutants.sh: the suite fails without any fault (see $work/baseline.log); fix that first" >&2
      exit 1
    fi
    echo "mutants.sh: those failed once on the unchanged program and passed when run again"
  fi
  grep -E 'tests passed' "$work/baseline.log" || true
elif [ -n "$union" ]; then
  echo "mutants.sh: the $(echo "$union" | tr ',' '\n' | wc -l) selected tests on the unchanged program"
  if ! ctest -I "0,0,0,$union" --timeout 300 -j3 --output-on-failure >"$work/baseline.log" 2>&1; then
    grep -E '^\s+[0-9]+ - |tests passed' "$work/baseline.log" >&2 || true
    echo "mutants.sh: the selected tests fail without any fault (see $work/baseline.log); fix that first" >&2
    exit 1
  fi
  grep -E 'tests passed' "$work/baseline.log" || true
fi

# exact_names NAME...: a ctest -R/-E pattern that matches each name exactly (names hold regular
# expression characters).
exact_names() { printf '%s\n' "$@" | sed -E 's/[][\.|$^*+?(){}]/\\&/g; s/^/^/; s/$/$/' | paste -sd'|' -; }

# rerun NUMBERS LOG: runs those tests alone; succeeds when they all pass.
rerun() { ctest -I "0,0,0,$1" --timeout 300 -j3 --output-on-failure >"$2" 2>&1; }

# whole_suite INDEX LOG: the suite with the fault in; sets `detail` and succeeds when a failure is
# confirmed (the failing tests fail again with the fault and pass without it). The fault is in the
# copy and built on entry and on return.
whole_suite() {
  local i=$1 log=$2 round excluded=() named
  # The suite's tests in any order find the same failures; those the list names for the fault go
  # first, so that a caught fault costs them alone.
  named=$(test_numbers "${patterns[$i]}" | paste -sd, -)
  for round in named 1 2 3; do
    local exclude=()
    if [ ${#excluded[@]} -gt 0 ]; then
      exclude=(-E "$(exact_names "${excluded[@]}")")
    fi
    if [ $round = named ]; then
      [ -n "$named" ] && ! rerun "$named" "$log" || continue
    elif ctest "${suite[@]}" "${exclude[@]}" --timeout 300 -j5 --stop-on-failure --output-on-failure >"$log" 2>&1; then
      detail="the suite passed${excluded[*]:+ (set aside as unconfirmed: ${excluded[*]})}"
      return 1
    fi
    if [ -z "$(failed_numbers "$log")" ]; then
      detail="ctest failed without naming a test (see $log)"
      return 2
    fi
    confirm "$i" "$log" || return 2
    if [ -n "$confirmed" ]; then
      detail="by $(ctest -N -I "0,0,0,$confirmed" | sed -n 's/^ *Test *#[0-9]*: \([^ ]*\).*/\1/p' | head -n 3 | paste -sd, -)"
      return 0
    fi
    local name
    while IFS= read -r name; do [ -n "$name" ] && excluded+=("$name"); done < <(tr ',' '\n' <<<"$unconfirmed")
  done
  detail="only unconfirmed failures: ${excluded[*]}"
  return 1
}

# confirm INDEX LOG: of the tests LOG reports failed, those that fail again with the fault and pass
# without it; sets `confirmed` (their numbers) and `unconfirmed` (the others' names). The fault is in
# the copy and built on entry and on return; returns 2 when a build fails.
confirm() {
  local i=$1 log=$2 numbers again without
  confirmed="" unconfirmed=""
  numbers=$(failed_numbers "$log")
  [ -n "$numbers" ] || return 0
  # Again with the fault: those that fail again.
  rerun "$numbers" "$log.again" || true
  again=$(failed_numbers "$log.again")
  if [ -n "$again" ]; then
    # Without the fault: those must pass.
    cp "$work/original" "$tree/${files[$i]}"
    build_all || { detail="the unchanged program no longer builds"; return 2; }
    rerun "$again" "$log.without" || true
    without=$(failed_numbers "$log.without")
    confirmed=$(comm -23 <(tr ',' '\n' <<<"$again" | sort) <(tr ',' '\n' <<<"$without" | sort) | sort -n | paste -sd, -)
    apply "$tree/${files[$i]}" "${olds[$i]}" "${news[$i]}" >/dev/null
    build_all || { detail="the fault no longer builds"; return 2; }
  fi
  local n
  for n in $(tr ',' ' ' <<<"$numbers"); do
    [[ ",$confirmed," == *",$n,"* ]] && continue
    unconfirmed+="${unconfirmed:+,}$(ctest -N -I "$n,$n" | sed -n 's/^ *Test *#[0-9]*: \([^ ]*\).*/\1/p')"
  done
  return 0
}

# named_tests INDEX LOG: the tests the list names for the fault, with the fault in; sets `detail`
# and succeeds when a failure is confirmed as the whole mode confirms one (the failing tests fail
# again with the fault and pass without it). A failure that is not confirmed is set aside and the
# named tests run again without it, three rounds at most.
named_tests() {
  local i=$1 log=$2 round excluded=() exclude
  for round in 1 2 3; do
    exclude=()
    if [ ${#excluded[@]} -gt 0 ]; then
      exclude=(-E "$(exact_names "${excluded[@]}")")
    fi
    if ctest -R "${patterns[$i]}" "${exclude[@]}" --timeout 300 -j3 --stop-on-failure --output-on-failure >"$log" 2>&1; then
      detail="the tests ${patterns[$i]} passed${excluded[*]:+ (set aside as unconfirmed: ${excluded[*]})}"
      return 1
    fi
    if [ -z "$(failed_numbers "$log")" ]; then
      detail="ctest failed without naming a test (see $log)"
      return 2
    fi
    confirm "$i" "$log" || return 2
    if [ -n "$confirmed" ]; then
      detail="by $(ctest -N -I "0,0,0,$confirmed" | sed -n 's/^ *Test *#[0-9]*: \([^ ]*\).*/\1/p' | head -n 3 | paste -sd, -), confirmed"
      return 0
    fi
    local name
    while IFS= read -r name; do [ -n "$name" ] && excluded+=("$name"); done < <(tr ',' '\n' <<<"$unconfirmed")
  done
  detail="only unconfirmed failures: ${excluded[*]}"
  return 1
}

# --- One fault at a time.
caught=0 missed=0 expected=0
missed_names=() expected_names=() error_names=()
mkdir -p "$work/logs"
for i in "${selected[@]}"; do
  name=${names[$i]} file=${files[$i]}
  if [ -n "${broken[$i]:-}" ]; then
    printf '%-8s %-36s %s\n' error "$name" "${broken[$i]}"
    errors=$((errors + 1)) error_names+=("$name")
    continue
  fi
  t0=$SECONDS
  cp "$tree/$file" "$work/original"
  current=$i
  if ! why=$(apply "$tree/$file" "${olds[$i]}" "${news[$i]}"); then
    printf '%-8s %-36s %s\n' error "$name" "$why"
    errors=$((errors + 1)) error_names+=("$name") current=""
    continue
  fi
  log=$work/logs/$name.log
  outcome=0
  if ! build_all; then
    cp "$build_log" "$log"
    outcome=2 detail="does not compile (see $log)"
  elif [ "$mode" = whole ]; then
    whole_suite "$i" "$log" || outcome=$?
  else
    named_tests "$i" "$log" || outcome=$?
  fi
  case $outcome in
    0) verdict=caught; caught=$((caught + 1)) ;;
    1)
      if [ -n "${expects[$i]}" ]; then
        verdict=missed detail="$detail; expected: ${expects[$i]}"
        missed=$((missed + 1)) expected=$((expected + 1)) expected_names+=("$name")
      else
        verdict=missed; missed=$((missed + 1)) missed_names+=("$name")
      fi ;;
    *) verdict=error; errors=$((errors + 1)) error_names+=("$name") ;;
  esac
  # The next build compiles the restored file again (it is newer than its object).
  cp "$work/original" "$tree/$file"
  current=""
  printf '%-8s %-36s %s (%d s)\n' "$verdict" "$name" "$detail" $((SECONDS - t0))
done
# Leave the copy's build as the program is.
build_all || true

elapsed=$((SECONDS - start))
[ ${#missed_names[@]} -eq 0 ] || echo "missed: ${missed_names[*]}"
[ ${#expected_names[@]} -eq 0 ] || echo "missed as expected: ${expected_names[*]}"
[ ${#error_names[@]} -eq 0 ] || echo "errors: ${error_names[*]}"
echo "time: $((elapsed / 60)) min $((elapsed % 60)) s for ${#selected[@]} faults ($([ "$mode" = whole ] && echo "the whole suite without the soak" || echo "the tests named for each fault"))"
echo "mutants: $caught caught, $missed missed$([ $expected -eq 0 ] || echo " ($expected as expected)")$([ $errors -eq 0 ] || echo ", $errors errors")"
[ ${#missed_names[@]} -eq 0 ] && [ $errors -eq 0 ]
