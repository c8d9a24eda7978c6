#!/usr/bin/env bash
# Installs what is missing, builds Plexato and starts it. Arguments are passed
# to the program (a project file, -lang=en, -runmode ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD=${PLEXATO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja
cmake --build "$BUILD" --target plexato
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
    # No screen here: run on a virtual one.
    exec xvfb-run -a "$BUILD/src/app/plexato" "$@"
fi
exec "$BUILD/src/app/plexato" "$@"
