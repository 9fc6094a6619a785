#!/usr/bin/env bash
# Installs, with apt, whatever the build and the tests need and this Debian
# machine lacks. Does nothing when everything is there.
set -euo pipefail

packages=(cmake ninja-build g++ clang clang-14 libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          binutils pkg-config
          libtomlplusplus-dev libcli11-dev nlohmann-json3-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
