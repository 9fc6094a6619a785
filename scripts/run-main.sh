#!/usr/bin/env bash
# The main job: builds the release preset, installs it into ./_install,
# registers the installed property library into a registry of its own in
# that prefix, lists its classes and creates and uses property objects the
# way a host does (by ProgID, through the platform's activation).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

prefix="$PWD/_install"
cmake --preset release -DCORVANE_BUILD_TESTS=OFF
cmake --build --preset release -j "$(nproc)"
cmake --install build/release --prefix "$prefix"

export CORVANE_REGISTRY="$prefix/var/registry.reg"
mkdir -p "$(dirname "$CORVANE_REGISTRY")"
rm -f "$CORVANE_REGISTRY"

echo "== the platform's values"
"$prefix/bin/corvane-demo"
echo
echo "== the property library, used by a host"
"$prefix/bin/corvane-host-demo"
echo
echo "Registry written to $CORVANE_REGISTRY"
