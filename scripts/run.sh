#!/usr/bin/env bash
# Installs what is missing, builds Plexato and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD=${PLEXATO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja
cmake --build "$BUILD"
# The desktop program arrives with the main window; until then the headless
# tool is what there is to run.
"$BUILD/tools/cli/plexato-cli" --help
