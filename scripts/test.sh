#!/usr/bin/env bash
# Installs what is missing, builds Plexato with every test and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD=${PLEXATO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DPLEXATO_WERROR=ON
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
