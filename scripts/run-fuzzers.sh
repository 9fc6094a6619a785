#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, the fuzz preset) and runs each
# for a bounded time over its committed seed corpus. New inputs go to a
# scratch folder of the build, never into the tree; a crash leaves its input
# in build/fuzz/artifacts and fails the run. CORVANE_FUZZ_SECONDS sets the
# time per target (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${CORVANE_FUZZ_SECONDS:-10}
jobs=$(nproc)
cmake --preset fuzz -DCORVANE_WERROR=ON
cmake --build --preset fuzz -j "$jobs"

build=build/fuzz
mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
while IFS='=' read -r program corpus; do
    [ -n "$program" ] || continue
    scratch="$build/scratch/$program"
    mkdir -p "$scratch"
    echo "== $program: $seconds s over $(ls "$corpus" | wc -l) seeds"
    log="$build/$program.log"
    status=0
    "$build/bin/$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$program-" "$scratch" "$corpus" >"$log" 2>&1 ||
        status=$?
    grep -E "^(stat::number_of_executed_units|SUMMARY|fuzz invariant)" "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "$program found a fault (status $status): its input is in $build/artifacts"
        exit 1
    fi
done < "$build/fuzzers.txt"
