#!/usr/bin/env bash
# Builds the door and starts a local call in a scratch folder with the sample
# files, on this terminal. Type as the caller would; ALT-C and ALT-P work as
# the sysop's keys.
set -euo pipefail
cd "$(dirname "$0")/.."
# A local call takes its keys from this terminal.
if [ ! -t 0 ] || [ ! -t 1 ] || [ -z "${TERM:-}" ] || ! tput -T "$TERM" longname >/dev/null 2>&1; then
    echo "scripts/try.sh needs a terminal: run it in a terminal window, with TERM set to a known terminal type" \
        "(for example TERM=xterm-256color)." >&2
    exit 1
fi
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tarnwick tarnwick-setup
scratch=$(mktemp -d /tmp/tarnwick-call-XXXXXX)
cp examples/DOOR.SYS examples/TARNWICK.CFG examples/MLOGON.ASC "$scratch"/
echo "A local call in $scratch"
cd "$scratch"
status=0
"$OLDPWD"/build/tarnwick || status=$?
echo "The door ended with exit code $status. In $scratch: the message file HELLO3.BBS and RECALL.DAT,"
echo "the call's line in TARNWICK.LOG, and a saved message kept in archive/ (try: build/tarnwick --list --home $scratch)."
