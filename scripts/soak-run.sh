#!/usr/bin/env bash
# Soak of plexato-cli run: the demo project against plexato-sim over UDP at a
# high frame rate for a bounded time. Fails when a single value sent on
# channel 1 is missing from the demo's recorder file (sinus.csv), when run
# ends with a status other than 0, or when it overruns its time. Prints the
# frame rate, the lines counted, the resident memory over the run and the CPU
# time of plexato-cli.
#
#   scripts/soak-run.sh [SECONDS [ROUNDS_PER_SECOND]]
#
# Defaults: 60 seconds at 20000 rounds per second; a round of the demo's
# default signals is 5 frames on average (4 waves, a text, a console line each
# second, an invalid frame every 5 seconds), packed into one datagram, so
# 20000 rounds/s are about 100,000 frames/s. PLEXATO_BUILD_DIR names the build
# (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
RATE=${2:-20000}
BUILD=${PLEXATO_BUILD_DIR:-build}
CLI=$BUILD/tools/cli/plexato-cli
SIM=$BUILD/tools/sim/plexato-sim
[[ -x $CLI && -x $SIM ]] || { echo "soak: build plexato-cli and plexato-sim in $BUILD first" >&2; exit 1; }

WORK=$(mktemp -d)
RUN_PID=""
SIM_PID=""
cleanup() {
    [[ -n $SIM_PID ]] && kill "$SIM_PID" 2>/dev/null || true
    [[ -n $RUN_PID ]] && kill "$RUN_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
cp resources/demo/demo.plex "$WORK/"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

"$CLI" run "$WORK/demo.plex" --status 10 >"$WORK/status.txt" 2>"$WORK/run.err" &
RUN_PID=$!
# The demo's port (127.0.0.1:15005, 3A9D in hex) is up once the socket shows
# in the kernel's table; the simulator starts only then.
for _ in $(seq 100); do
    grep -q '0100007F:3A9D' /proc/net/udp && break
    kill -0 "$RUN_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$RUN_PID" 2>/dev/null || { cat "$WORK/run.err" >&2; echo "soak: run did not start" >&2; exit 1; }
grep -q '0100007F:3A9D' /proc/net/udp || { echo "soak: the demo's port did not open" >&2; exit 1; }

"$SIM" --quiet --pack --rate "$RATE" --duration "$SECONDS_TO_RUN" >/dev/null 2>"$WORK/sim.err" &
SIM_PID=$!
START=$(date +%s)
CPU_START=$(cpu_ticks "$RUN_PID")
RSS_SAMPLES=()
while kill -0 "$SIM_PID" 2>/dev/null; do
    sleep 5
    elapsed=$(( $(date +%s) - START ))
    RSS_SAMPLES+=("$elapsed:$(rss_kb "$RUN_PID")")
    if (( elapsed > SECONDS_TO_RUN + 30 )); then
        echo "soak: plexato-sim overran its time" >&2
        exit 1
    fi
done
wait "$SIM_PID" || { cat "$WORK/sim.err" >&2; echo "soak: plexato-sim failed" >&2; exit 1; }
SIM_PID=""
CPU_END=$(cpu_ticks "$RUN_PID")
# What is still on its way reaches the recorder within one refresh.
sleep 1
kill -TERM "$RUN_PID"
status=0
timeout 5 tail --pid="$RUN_PID" -f /dev/null || { echo "soak: run did not end within 5 s of SIGTERM" >&2; exit 1; }
wait "$RUN_PID" || status=$?
RUN_PID=""

rounds=$(sed -n 's/.*rounds: \([0-9]*\),.*/\1/p' "$WORK/sim.err")
sent=$(sed -n 's/.*frames sent: \([0-9]*\),.*/\1/p' "$WORK/sim.err")
dropped=$(sed -n 's/.*dropped: \([0-9]*\),.*/\1/p' "$WORK/sim.err")
# Recorder lines: the values, without the "sep=;" and "--- date ---" lines.
rows=$(grep -cv -e '^sep=;$' -e '^--- ' "$WORK/sinus.csv" || true)
hz=$(getconf CLK_TCK)
cpu=$(awk -v t=$((CPU_END - CPU_START)) -v hz="$hz" -v s="$SECONDS_TO_RUN" \
      'BEGIN { printf "%.1f s (%.0f %% of one core)", t / hz, 100 * t / hz / s }')

echo "soak: ${SECONDS_TO_RUN} s at $RATE rounds/s: frames sent $sent ($((sent / SECONDS_TO_RUN)) /s), not sent by the simulator $dropped"
echo "soak: rounds $rounds, sinus.csv rows $rows, lost $((rounds - rows))"
echo "soak: plexato-cli CPU $cpu"
echo "soak: resident memory (s:kB) ${RSS_SAMPLES[*]}"
echo "soak: run exit status $status; its summary:"
sed 's/^/    /' "$WORK/run.err"
tail -n 2 "$WORK/status.txt" | sed 's/^/    /'

fail=0
if [[ $status -ne 0 ]]; then echo "soak: run ended with status $status" >&2; fail=1; fi
if [[ $dropped != 0 ]]; then echo "soak: the simulator could not send $dropped frames" >&2; fail=1; fi
if [[ $rows != "$rounds" ]]; then echo "soak: $((rounds - rows)) values lost" >&2; fail=1; fi
# Memory flat: every sample after the first minute within 5 % of the one at
# the first minute (only for runs long enough to tell).
base=""
for sample in "${RSS_SAMPLES[@]}"; do
    t=${sample%%:*}; kb=${sample##*:}
    (( t < 60 )) && continue
    if [[ -z $base ]]; then base=$kb; continue; fi
    if (( kb * 100 > base * 105 )); then
        echo "soak: resident memory rose to $kb kB, more than 5 % above the $base kB of the first minute" >&2; fail=1; break
    fi
done
exit $fail
