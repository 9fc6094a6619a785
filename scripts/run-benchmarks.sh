#!/usr/bin/env bash
# Builds the release preset with the benchmarks and runs them: every
# benchmark, then the summary of each figure beside its baseline (ratio and
# target), then corvane-config's check at 1,000, 10,000 and 100,000 items.
# Arguments go to both benchmark programs (for example
# --benchmark_min_time=0.05 for a quicker run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

cmake --preset release -DCORVANE_BUILD_BENCHMARKS=ON
cmake --build --preset release -j "$(nproc)" --target corvane-benchmarks corvane-config-benchmarks
build/release/bin/corvane-benchmarks "$@"
build/release/bin/corvane-config-benchmarks "$@"
