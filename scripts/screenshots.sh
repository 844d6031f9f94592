#!/usr/bin/env bash
# Makes the README's pictures from a real run of the door: docs/images/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ ! -e /usr/share/consolefonts/FullGreek-VGA16.psf.gz ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq console-setup-linux
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target screenshots tarnwick
if ! command -v chromium >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq chromium
fi
mkdir -p docs/images
page=$(mktemp -d)
trap 'rm -rf "$page"' EXIT
build/screenshots docs/images /usr/share/consolefonts/FullGreek-VGA16.psf.gz "$page/message.html"
# The published page as a browser shows it.
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=860,250 \
    --screenshot=docs/images/published-page.png "file://$page/message.html" 2>/dev/null
echo "wrote docs/images/published-page.png"
