#!/usr/bin/env bash
# Builds everything and runs every test. Usage: scripts/test.sh [preset]
# (default: the RelWithDebInfo preset; "sanitize" for the address + undefined
# sanitizer build). With CI set in the environment, warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
bash scripts/deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake --preset "$preset" -DROBO_WERROR="$werror" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
