#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test; then
# builds the tests again with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs them there; then builds the fuzz targets and runs
# each for a bounded time (scripts/fuzz.sh). Tests that need a display run
# under a virtual X server. One line a stage, with its time.
#
#   MIVONA_JOBS        parallel compile jobs (default: the cores)
#   MIVONA_TEST_JOBS   parallel tests (default 2)
#   MIVONA_SKIP_ASAN=1, MIVONA_SKIP_FUZZ=1  leave a stage out
#   MIVONA_ASAN_E2E=1  also run the end-to-end tests under the sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="${MIVONA_JOBS:-$(nproc)}"
test_jobs="${MIVONA_TEST_JOBS:-2}"
started=$SECONDS
stage_started=$SECONDS
stage() {
  echo "== test.sh: $1"
  stage_started=$SECONDS
}
done_stage() {
  echo "== test.sh: $1 done in $((SECONDS - stage_started)) s ($((SECONDS - started)) s in all)"
}
# The tests share one virtual X server; -noreset keeps it from resetting
# whenever its last client goes, which refuses a test that connects in
# that moment ("could not connect to display").
run_tests() {
  (cd "$1" && shift && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
     ctest --output-on-failure --timeout 300 -j"$test_jobs" "$@")
}

bash scripts/install-deps.sh

stage "build (build/)"
rm -rf build
MIVONA_JOBS="$jobs" bash scripts/build.sh -DMIVONA_BUILD_BENCH=ON
done_stage "build"

stage "tests (build/)"
run_tests build
done_stage "tests"

if [ "${MIVONA_SKIP_ASAN:-0}" != 1 ]; then
  stage "sanitizer build (build-asan/, address,undefined)"
  rm -rf build-asan
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVONA_SANITIZE=address,undefined > /dev/null
  cmake --build build-asan -j"$jobs"
  done_stage "sanitizer build"

  # Undefined behaviour and memory errors stop a test at the first report.
  # Reports that belong to the libraries are suppressed in tests/sanitizers/,
  # never the program's own.
  export UBSAN_OPTIONS="suppressions=$root/tests/sanitizers/ubsan.supp:halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
  asan="halt_on_error=1:abort_on_error=1"

  stage "unit and window tests under the sanitizers (build-asan/, leaks checked)"
  ASAN_OPTIONS="$asan:detect_leaks=1" run_tests build-asan -L '^(unit|components|forms)$'
  done_stage "unit and window tests under the sanitizers"

  # The end-to-end tests run libmpv, libcurl and Qt WebEngine in the
  # process, none of them built with the sanitizers. A library unloaded
  # before the exit leaves leaks whose module is gone, so that no
  # suppression can name them, and Qt WebEngine's Chromium frees some of its
  # objects with a sized delete of another type whenever a page is closed:
  # there no leak check and no sized-delete check, every other check on.
  # They run on request (MIVONA_ASAN_E2E=1): one of them once hung under
  # the sanitizers, and the cause is not known yet.
  if [ "${MIVONA_ASAN_E2E:-0}" = 1 ]; then
    stage "end-to-end tests under the sanitizers (build-asan/)"
    ASAN_OPTIONS="$asan:detect_leaks=0:new_delete_type_mismatch=0" run_tests build-asan -L '^e2e$'
    done_stage "end-to-end tests under the sanitizers"
  else
    # Always: the windows going, and the program ending, while the service
    # holds a fetch (what a freed window touched would show up here).
    stage "end-to-end tests of held fetches under the sanitizers (build-asan/)"
    ASAN_OPTIONS="$asan:detect_leaks=0:new_delete_type_mismatch=0" run_tests build-asan -L '^e2e$' -R '^Hanging'
    done_stage "end-to-end tests of held fetches under the sanitizers"
  fi
  unset UBSAN_OPTIONS LSAN_OPTIONS
fi

if [ "${MIVONA_SKIP_FUZZ:-0}" != 1 ]; then
  stage "fuzz (build-fuzz/, ${MIVONA_FUZZ_SECONDS:-20} s a target)"
  MIVONA_JOBS="$jobs" bash scripts/fuzz.sh
  done_stage "fuzz"
fi
echo "== test.sh: all stages passed in $((SECONDS - started)) s"
