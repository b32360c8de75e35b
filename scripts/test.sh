#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test. Tests
# that need a display run under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
rm -rf build
bash scripts/build.sh -DMIVONA_BUILD_BENCH=ON
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --timeout 300 -j"${MIVONA_TEST_JOBS:-2}"
