#!/usr/bin/env bash
# Builds and runs every benchmark, each under a virtual X display of its own.
# MIVONA_BUILD_DIR names the build folder (default build); arguments go to
# every benchmark (for example --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MIVONA_BUILD_DIR:-build}
benches=(bench_open_first_frame bench_startup bench_drag bench_playback_cpu)
benches+=(bench_zap bench_window_touch)
benches+=(bench_zap_during_fetch)
benches+=(bench_category_tree)
benches+=(bench_list_file)
benches+=(bench_folder_import)
benches+=(bench_memory)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMIVONA_BUILD_BENCH=ON -DMIVONA_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${benches[@]}"
for b in "${benches[@]}"; do
  echo "== $b"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/$b" "$@"
done
