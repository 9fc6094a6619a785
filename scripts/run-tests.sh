#!/usr/bin/env bash
# Builds and runs every test: the whole suite under the address and
# undefined-behaviour sanitizers, then the concurrency tests under the thread
# sanitizer. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

jobs=$(nproc)
cmake --preset asan -DCORVANE_WERROR=ON -DCORVANE_BUILD_BENCHMARKS=ON
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" --timeout 300

cmake --preset tsan -DCORVANE_WERROR=ON
cmake --build --preset tsan -j "$jobs" --target concurrency-tests
ctest --preset tsan -j "$jobs" --timeout 300
