#!/usr/bin/env bash
# Sets up and starts the game in this terminal: installs the Debian packages the
# build needs when they are missing, builds the `robo` program, and runs
# `robo play` with the arguments given (for example --fresh, --prefs FILE, --bell).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset default >/dev/null
cmake --build --preset default --target robo -j "$jobs"
exec build/default/apps/robo/robo play "$@"
