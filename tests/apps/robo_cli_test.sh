#!/usr/bin/env bash
# The robo command line: version, exit statuses, usage messages, the waves
# command's checks of its values, its help pointing at the format reference,
# progress only on a terminal, and the per-wave pictures.
# Usage: robo_cli_test.sh ROBO VERSION EXAMPLE.json WORKDIR
set -uo pipefail
robo="$1" version="$2" example="$3" work="$4/cli_test"
mkdir -p "$work"
failures=0

# expect STATUS PATTERN -- ARGS...: runs robo with ARGS, checks the exit status
# and that stdout + stderr match PATTERN (grep -E).
expect() {
  local status="$1" pattern="$2"
  shift 3
  local output rc
  output="$("$robo" "$@" 2>&1 </dev/null)"
  rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -Eq -- "$pattern" <<<"$output"; then
    echo "FAIL: robo $* -> status $rc (want $status), output:"
    echo "$output" | head -20
    echo "  (wanted a match for: $pattern)"
    failures=$((failures + 1))
  fi
}

expect 0 "^robo ${version//./\\.}$" -- --version
expect 0 "Exit status: 0 .*1 .*" -- --help
expect 0 "2 the command line is wrong" -- --help
expect 2 "A subcommand is required" --
expect 2 "unknown subcommand 'bogus' \(known: waves, run\)" -- bogus
expect 2 "SCRIPT is required" -- run
expect 2 "--seed" -- run "$example" --seed ten
expect 0 "Scripted runs" -- run --help
expect 2 "not expected|unknown|Unknown" -- waves "$example" --bogus
expect 2 "FILE is required" -- waves
expect 0 "docs/wave-site-format\.md" -- waves --help
for bad in nan inf -1 0 1e-308 3601 ten; do
  expect 2 "^--seconds: " -- waves "$example" --seconds "$bad"
done
for bad in -1 x 99999999999999999999999; do
  expect 2 "^--seed: " -- waves "$example" --seed "$bad"
done
expect 2 "requires --svg|needs --svg|--svg" -- waves "$example" --per-wave

# A complete run: status 0; output not to a terminal gets no progress line.
"$robo" waves "$example" --seconds 30 --seed 3 >"$work/out.txt" 2>"$work/err.txt" </dev/null
rc=$?
if [ "$rc" -ne 0 ] || grep -q "simulated .* units alive" "$work/err.txt" || grep -q $'\r' "$work/err.txt"; then
  echo "FAIL: a run without a terminal: status $rc, error stream:"; cat "$work/err.txt"; failures=$((failures + 1))
fi
grep -q "seed 3, 30.00 s simulated" "$work/out.txt" || { echo "FAIL: --seconds/--seed not used"; failures=$((failures + 1)); }

# One picture per wave.
rm -f "$work"/pic*.svg
expect 0 "Picture: .*pic-wave1\.svg" -- waves "$example" --svg "$work/pic.svg" --per-wave
for n in 1 2 3; do
  [ -s "$work/pic-wave$n.svg" ] || { echo "FAIL: no picture pic-wave$n.svg"; failures=$((failures + 1)); }
done
[ ! -e "$work/pic.svg" ] || { echo "FAIL: --per-wave also wrote the overlay"; failures=$((failures + 1)); }

# A picture that cannot be written, and files that are not valid: status 1.
expect 1 "the picture could not be written" -- waves "$example" --svg "$work/no/such/folder/p.svg"
printf '{"seconds": 5, "seconds": 6}' >"$work/repeated.json"
expect 1 "seconds: appears twice in the same object" -- waves "$work/repeated.json"
expect 1 "no such file" -- waves "$work/missing.json"

if [ "$failures" -ne 0 ]; then
  echo "$failures command-line check(s) failed"
  exit 1
fi
echo "command line: all checks passed"
