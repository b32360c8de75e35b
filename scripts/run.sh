#!/usr/bin/env bash
# Installs what is missing, builds, starts the local service on 127.0.0.1
# and starts the client against it. Without a desktop (no DISPLAY) the
# client runs on a virtual screen :77 with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# A first build leaves the tests out; a build folder that has them keeps them.
if [ -f build/CMakeCache.txt ]; then
  bash scripts/build.sh
else
  bash scripts/build.sh -DMIVONA_BUILD_TESTS=OFF -DMIVONA_BUILD_BENCH=OFF
fi

port="${MIVONA_SERVICE_PORT:-8417}"
mkdir -p build/run
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  build/mivona-service --port "$port" --content service/content --media build/media \
    --log build/run/service.log >build/run/service.out 2>&1 &
  service_pid=$!
  trap 'kill $service_pid 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    grep -q listening build/run/service.out 2>/dev/null && break
    sleep 0.1
  done
  echo "Local service: http://127.0.0.1:$port (log: build/run/service.log)"
fi

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >build/run/xvfb.log 2>&1 &
  xvfb_pid=$!
  sleep 1
  openbox >build/run/openbox.log 2>&1 &
  trap 'kill ${service_pid:-} $xvfb_pid 2>/dev/null || true' EXIT
  # The program's first window goes up only once the window manager runs:
  # one that found it already mapped could leave it unmapped.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  echo "No desktop found: running on the virtual screen $DISPLAY."
  echo "Look at it with: DISPLAY=$DISPLAY import -window root screen.png"
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
fi

export MIVONA_SERVICE="${MIVONA_SERVICE:-http://127.0.0.1:$port}"
build/mivona "$@"
