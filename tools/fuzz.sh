#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers (clang, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for SECONDS over its corpus.
#   tools/fuzz.sh SECONDS [TARGET ...]
# Targets: level tileset animation bitmap icon cursor tmx tiledjson png
# (default: all).  The
# seed corpus is tests/fuzz/corpus/TARGET; what a run learns is kept in
# build-fuzz/corpus/TARGET, and an input that fails is written to
# build-fuzz/findings/TARGET and makes the script fail.  Copy such an input
# into the seed corpus once the program is mended, as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: tools/fuzz.sh SECONDS [TARGET ...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(level tileset animation bitmap icon cursor tmx tiledjson png)

# The sanitizer build of the test command serves here too (FUZZ_BUILD_DIR).
build=${FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLEVELEDIT_FUZZ=ON -DLEVELEDIT_TESTS=OFF -DLEVELEDIT_BENCH=OFF > /dev/null
fi
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}") > /dev/null

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1
status=0
passed=0
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  log="$build/findings/$t.log"
  echo "fuzz_$t: $seconds s"
  if ! "$build/fuzz_$t" "$build/corpus/$t" "tests/fuzz/corpus/$t" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -close_fd_mask=3 -artifact_prefix="$build/findings/$t/" -print_final_stats=1 > "$log" 2>&1; then
    echo "fuzz_$t FAILED: see $log and $build/findings/$t/"
    tail -n 30 "$log"
    status=1
    failed=$((failed + 1))
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | sed "s/^/  /"
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
