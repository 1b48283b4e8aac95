#!/usr/bin/env bash
# CI: builds the libFuzzer targets (preset `fuzz`: clang-14, address + undefined
# sanitizers), replays the committed corpus of each, then fuzzes each for a bounded
# time. New inputs go to a scratch folder, never into the committed corpus; a
# crash, hang or bad error message fails the step and leaves the input in
# build/fuzz/findings/. Usage: scripts/ci-fuzz.sh [seconds per target, default 100]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${ROBO_FUZZ_SECONDS:-100}}"
bash scripts/deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_script fuzz_content fuzz_wave_site

findings="build/fuzz/findings"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

for target in script content wave_site; do
  binary="build/fuzz/fuzz/fuzz_${target}"
  corpus="fuzz/corpus/${target}"
  echo "== fuzz_${target}: replaying ${corpus}"
  "$binary" -runs=0 "$corpus"
  echo "== fuzz_${target}: fuzzing for ${seconds} s"
  mkdir -p "$scratch/$target"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$findings/${target}-" -print_final_stats=1 "$scratch/$target" "$corpus"
done
echo "fuzzing: no findings"
