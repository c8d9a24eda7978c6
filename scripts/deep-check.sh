#!/usr/bin/env bash
# The deeper checks behind the normal test run:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer build, all tests;
#   2. ThreadSanitizer build, the threaded tests (label "threaded"), core and desktop;
#   3. every libFuzzer target for a bounded run on its corpus;
#   4. a 60-second soak of plexato-cli run at about 100,000 frames/s, failing
#      on any value lost between the simulator and the recorder's file;
# first of all, that every source follows .clang-format, and that the Debian
# package made from the normal build holds and runs what it should.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
JOBS=$(nproc)
FUZZ_SECONDS=${PLEXATO_FUZZ_SECONDS:-60}
SOAK_SECONDS=${PLEXATO_SOAK_SECONDS:-60}

echo "== Source format"
scripts/format-check.sh

echo "== Debian package"
scripts/package-check.sh

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLEXATO_SANITIZE=address,undefined \
      -DPLEXATO_BUILD_BENCH=OFF -DPLEXATO_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$JOBS"

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXATO_SANITIZE=thread \
      -DPLEXATO_BUILD_BENCH=OFF -DPLEXATO_WERROR=ON
# Only what the threaded tests need, the desktop layers included (charts and
# the terminal have threads of their own), and the tools they start.
mapfile -t tsan_targets < <(ctest --test-dir build-tsan -L threaded -N |
                            sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
((${#tsan_targets[@]} > 0)) || { echo "no threaded tests found" >&2; exit 1; }
cmake --build build-tsan --target "${tsan_targets[@]}" plexato-cli plexato-sim
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1 \
    ctest --test-dir build-tsan --output-on-failure -L threaded -j"$JOBS"

echo "== Fuzzing (${FUZZ_SECONDS}s per target)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPLEXATO_BUILD_FUZZ=ON -DPLEXATO_BUILD_UI=OFF -DPLEXATO_BUILD_TESTS=OFF \
      -DPLEXATO_BUILD_BENCH=OFF
cmake --build build-fuzz
for target in build-fuzz/fuzz/fuzz_*; do
    [[ -f "$target" && -x "$target" ]] || continue   # skip the moc folders
    name=$(basename "$target")
    work="build-fuzz/corpus-work/$name"
    mkdir -p "$work"
    if [[ -d "fuzz/corpus/$name" ]]; then
        cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
    fi
    echo "-- $name"
    "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
              -print_final_stats=1 "$work" 2>&1 | tail -n 12
    status=${PIPESTATUS[0]}
    if [[ $status -ne 0 ]]; then
        echo "fuzz target $name failed (status $status)" >&2
        exit "$status"
    fi
done
echo "== Soak of plexato-cli run (${SOAK_SECONDS}s)"
# On the normal build (scripts/test.sh made it), as a logging box runs it.
cmake -S . -B build -G Ninja -DPLEXATO_WERROR=ON
cmake --build build --target plexato-cli plexato-sim
PLEXATO_BUILD_DIR=build scripts/soak-run.sh "$SOAK_SECONDS"
echo "deep checks passed"
