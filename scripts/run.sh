#!/usr/bin/env bash
# Installs what is missing, builds Plexato and the device simulator, and shows
# the demo: plexato-sim sends waveforms over UDP on this machine (channel 1
# sine, 2 ramp, 3 square, 4 random walk, 30 text) and sends back every frame
# it receives, so the demo's switches show their clicks arriving back; Plexato
# opens resources/demo/demo.plex in the run view, connected. The simulator
# stops when Plexato exits.
#
# With arguments, only Plexato starts, with those arguments (a project file,
# -lang=en, -runmode, -connect ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD=${PLEXATO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja
cmake --build "$BUILD" --target plexato plexato-sim

run_plexato() {
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
        # No screen here: run on a virtual one.
        xvfb-run -a "$BUILD/src/app/plexato" "$@"
    else
        "$BUILD/src/app/plexato" "$@"
    fi
}

if [[ $# -gt 0 ]]; then
    run_plexato "$@"
    exit
fi

"$BUILD/tools/sim/plexato-sim" --quiet --echo &
SIM_PID=$!
trap 'kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true' EXIT
run_plexato resources/demo/demo.plex -runmode -connect
