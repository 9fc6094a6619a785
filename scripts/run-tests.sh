#!/usr/bin/env bash
# Builds and runs every test: the whole suite under the address and
# undefined-behaviour sanitizers, then the concurrency tests under the thread
# sanitizer, each in an order shuffled by one seed (printed; give
# CORVANE_TEST_SEED to repeat a run), and each fuzz target for a few
# seconds over its seed corpus. Then the release build, whose optimizer
# sees warnings the others do not, and the main job as a smoke test. Warnings
# are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

jobs=$(nproc)
seed=${CORVANE_TEST_SEED:-$((RANDOM % 99999 + 1))}
echo "== test order shuffled with seed $seed (CORVANE_TEST_SEED=$seed repeats it)"
export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed"

cmake --preset asan -DCORVANE_WERROR=ON -DCORVANE_BUILD_BENCHMARKS=ON
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" --timeout 300

cmake --preset tsan -DCORVANE_WERROR=ON
cmake --build --preset tsan -j "$jobs" --target concurrency-tests
ctest --preset tsan -j "$jobs" --timeout 300

echo "== fuzz targets, ${CORVANE_FUZZ_SECONDS:-10} s each"
bash scripts/run-fuzzers.sh

echo "== release build"
cmake --preset release -DCORVANE_WERROR=ON -DCORVANE_BUILD_TESTS=ON
cmake --build --preset release -j "$jobs"

echo "== the main job"
bash scripts/run-main.sh
