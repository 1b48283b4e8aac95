#!/usr/bin/env bash
# Instructions per unit placed by the spawn benchmark's scenes, and their ratio to
# the pooled floor, counted with callgrind: the same figure on every run, for
# work on the spawn path on a machine whose speed swings. Needs valgrind
# (apt-get install valgrind) and a built default preset.
# Usage: scripts/count-instructions.sh [SCENE...]   (default: spawner moved instantiate)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "count-instructions: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
cmake --preset default >/dev/null
cmake --build --preset default --target spawn_instructions -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
tool=build/default/bench/spawn_instructions
[ -x "$tool" ] || { echo "count-instructions: $tool was not built (valgrind/callgrind.h missing?)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

per_unit() {
  local scene="$1"
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/$scene.out" "$tool" "$scene" >"$work/$scene.txt" 2>"$work/$scene.err" ||
    { cat "$work/$scene.err" >&2; exit 1; }
  local units total
  units="$(sed -n 's/^units counted: //p' "$work/$scene.txt")"
  total="$(sed -n 's/^totals: //p' "$work/$scene.out")"
  echo $(( total / units ))
}

for scene in "$@"; do
  case "$scene" in
    spawner | moved | instantiate | floor) ;;
    *) echo "count-instructions: unknown scene '$scene' (spawner, moved, instantiate or floor)" >&2; exit 2 ;;
  esac
done

floor="$(per_unit floor)"
echo "floor: $floor instructions per unit placed"
for scene in "${@:-spawner moved instantiate}"; do
  for s in $scene; do
    n="$(per_unit "$s")"
    echo "$s: $n instructions per unit placed, $(awk -v a="$n" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')x the floor (lower is better)"
  done
done
