#!/usr/bin/env bash
# The main job: builds the release preset, installs it into ./_install,
# registers the installed property library into a registry of its own in
# that prefix, then checks and formats the bundled example configuration
# with corvane-config. The example holds accepted and rejected lines, so
# the check must end with exit status 1; anything else fails this script.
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
example=examples/plant.toml

echo "== registering the property library"
"$prefix/bin/corvane-regsvr" "$prefix/lib/corvane/v2/CorvaneProperties.dll"
echo
# Runs corvane-config COMMAND on the example; its exit status must be 1.
run_expecting_1() {
    echo "== corvane-config $1 $example"
    local status=0
    "$prefix/bin/corvane-config" "$1" "$example" || status=$?
    if [ "$status" -ne 1 ]; then
        echo "run-main: $1 ended with exit status $status; the example must give 1" >&2
        exit 1
    fi
    echo "(exit status 1: the example holds rejected lines, as it should)"
}
run_expecting_1 check
echo
run_expecting_1 format
echo
echo "Registry written to $CORVANE_REGISTRY"
