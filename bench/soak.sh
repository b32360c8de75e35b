#!/usr/bin/env bash
# Builds and runs the soak: a long run of the program's windows with their
# real components against the local service, under a virtual X display with
# a window manager. Arguments go to bench_soak (--zaps N --categories N
# --jukebox N). MIVONA_BUILD_DIR names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MIVONA_BUILD_DIR:-build}
cmake -S . -B "$build" -DMIVONA_BUILD_BENCH=ON -DMIVONA_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_soak
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'openbox & sleep 1; exec "$0" "$@"' "$build/bench/bench_soak" "$@" || status=$?
if [ "$status" -gt 128 ]; then
  echo "the soak CRASHED: signal $((status - 128))"
fi
exit "$status"
