#!/usr/bin/env bash
# CI: the tests built with clang++ (the `clang` preset: Debug, no benchmarks),
# warnings as errors, next to the g++ builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset clang -DROBO_WERROR=ON >/dev/null
cmake --build --preset clang -j "$jobs"
ctest --preset clang -j "$jobs"
