#!/usr/bin/env bash
# The main job: builds the release preset, installs it into ./_install and
# runs the demonstration against a registry of its own in that prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

prefix="$PWD/_install"
cmake --preset release -DCORVANE_BUILD_TESTS=OFF
cmake --build --preset release -j "$(nproc)"
cmake --install build/release --prefix "$prefix"

export CORVANE_REGISTRY="$prefix/var/registry.reg"
mkdir -p "$(dirname "$CORVANE_REGISTRY")"
"$prefix/bin/corvane-demo"
