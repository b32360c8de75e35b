#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang) and runs each for a
# bounded time on a copy of its seeds in fuzz/corpus/<target>/, so that the
# repository is never written. Fails when any target finds a crash, a leak,
# a hang or a sanitizer report; what it found is kept in
# build-fuzz/runs/<target>/ and named in the output.
#
#   MIVONA_FUZZ_SECONDS  time per target (default 20)
#   MIVONA_FUZZ_TARGETS  the targets to run (default all)
#   MIVONA_FUZZ_ARGS     more libFuzzer flags (e.g. "-runs=10000000 -jobs=4 -workers=4")
#   MIVONA_JOBS          parallel compile jobs (default: the cores)
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${MIVONA_FUZZ_SECONDS:-20}"
jobs="${MIVONA_JOBS:-$(nproc)}"
all=(fuzz_playlist fuzz_asx_resolve fuzz_category_menu fuzz_category_list fuzz_id3 fuzz_listfile
     fuzz_codeshift fuzz_link_dispatch fuzz_link_replies fuzz_saved_login fuzz_login_reply
     fuzz_charset fuzz_settings)
read -r -a targets <<< "${MIVONA_FUZZ_TARGETS:-${all[*]}}"
read -r -a extra <<< "${MIVONA_FUZZ_ARGS:-}"

# The dictionary of each format that has markers, and the longest input
# worth trying where the format is a short record.
dict_of() {
  case "$1" in
    fuzz_category_*) echo fuzz/category.dict ;;
    fuzz_playlist | fuzz_asx_resolve) echo fuzz/playlist.dict ;;
    fuzz_link_*) echo fuzz/link.dict ;;
    fuzz_saved_login | fuzz_login_reply) echo fuzz/login.dict ;;
    fuzz_charset) echo fuzz/charset.dict ;;
    fuzz_settings) echo fuzz/settings.dict ;;
  esac
}
max_len_of() {
  case "$1" in
    fuzz_saved_login) echo 256 ;;
    fuzz_login_reply | fuzz_settings) echo 1024 ;;
  esac
}

echo "== fuzz: building ${#targets[@]} targets into build-fuzz/"
cmake -S . -B build-fuzz -DMIVONA_FUZZ=ON -DMIVONA_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
failed=()
for t in "${targets[@]}"; do
  run="$root/build-fuzz/runs/$t"
  rm -rf "$run"
  mkdir -p "$run/corpus"
  cp "$root/fuzz/corpus/$t/"* "$run/corpus/"
  flags=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$run/")
  dict="$(dict_of "$t")"
  [ -z "$dict" ] || flags+=(-dict="$root/$dict")
  len="$(max_len_of "$t")"
  [ -z "$len" ] || flags+=(-max_len="$len")
  rc=0
  (cd "$run" && timeout $((seconds * 3 + 120)) "$root/build-fuzz/fuzz/$t" "${flags[@]}" "${extra[@]}" corpus \
     > "$run/log" 2>&1) || rc=$?
  findings=$(find "$run" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' \
             -o -maxdepth 1 -name 'oom-*' | wc -l)
  logs=("$run"/log "$run"/fuzz-*.log) # the workers' logs when -jobs is given
  runs=$(cat "${logs[@]}" | grep -o 'stat::number_of_executed_units: [0-9]*' | awk '{n += $2} END {print n + 0}')
  cov=$(cat "${logs[@]}" | grep -o 'cov: [0-9]* ft: [0-9]*' | tail -1 || true)
  if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ]; then
    echo "== fuzz $t: FAILED (exit $rc, $findings findings, $runs runs) - see build-fuzz/runs/$t/log"
    cat "${logs[@]}" | grep -m3 -E 'ERROR|fuzz: |runtime error' | sed 's/^/     /' || true
    failed+=("$t")
  else
    echo "== fuzz $t: ok, $runs runs, corpus $(ls "$run/corpus" | wc -l) inputs, ${cov:-no coverage line}"
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "== fuzz: findings in ${failed[*]}"
  exit 1
fi
echo "== fuzz: all ${#targets[@]} targets ran without a finding"
