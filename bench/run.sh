#!/usr/bin/env bash
# Builds and runs every benchmark under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target bench_open_first_frame bench_startup
for b in build/bench/bench_*; do
  echo "== $(basename "$b")"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$b" "$@"
done
