#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does
# nothing when they are all there already.
set -euo pipefail
packages=(build-essential cmake pkg-config libncurses-dev libtelnet-dev
          libansilove-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
          libfaketime faketime telnet socat clang libclang-rt-14-dev clang-format-14 zlib1g-dev
          nlohmann-json3-dev libxml2-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
