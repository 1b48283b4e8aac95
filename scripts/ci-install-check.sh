#!/usr/bin/env bash
# CI: installs the default build into a scratch prefix and builds an outside
# project against it with find_package (tests/install/consumer), then runs it
# and the installed robo. Expects the default preset built (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc 2>/dev/null || echo 2)"
scratch=build/install-check
rm -rf "$scratch"
cmake --build --preset default -j "$jobs"
cmake --install build/default --prefix "$scratch/prefix" >/dev/null
cmake -S tests/install/consumer -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$PWD/$scratch/prefix" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$scratch/consumer" -j "$jobs"
"$scratch/consumer/consumer"
"$scratch/prefix/bin/robo" --version
test -f "$scratch/prefix/include/robo/waves/WaveManager.h"
test -f "$scratch/prefix/lib/cmake/robo/robo-config.cmake"
echo "install check: the package installs and an outside project builds against it"
