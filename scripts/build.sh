#!/usr/bin/env bash
# Configures and builds into build/ (program, service, demo media, tests).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${MIVONA_JOBS:-$(nproc)}"
cmake -S . -B build -DCMAKE_BUILD_TYPE="${MIVONA_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build build -j"$jobs"
