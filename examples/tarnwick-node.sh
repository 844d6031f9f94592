#!/bin/sh
# Starts Tarnwick for one call, for a BBS or a listener that cannot set
# environment variables per door or make a node folder itself.
#
#   tarnwick-node.sh NODE_FOLDER|- [LINE [OPTION...]]
#
# NODE_FOLDER holds (or receives) DOOR.SYS; "-" is a fresh folder for this
# call only, removed when the call ends (a one-door board under socat or
# inetd). With TARNWICK_HOME set, that folder is the door's folder for every
# call: TARNWICK.CFG, MLOGON.ASC and RECALL.DAT stay there, and the caller is
# shown the last message before the door. Without it, TARNWICK.CFG and
# MLOGON.ASC are copied into the node folder from the installed samples. LINE
# is a line of --line; "telnet" is short for "telnet:0", the caller's socket
# on this script's standard input as under inetd or socat (whose addresses
# cannot hold a colon), and "raw" for "fd:0"; "" is the default line. When the
# node folder holds no DOOR.SYS, one is made for a caller on COM1. The OPTIONs
# (say --idle=10 --encoding=utf8) go to both runs of the door, the --show and
# the call; the door itself reads TARNWICK_OPTIONS (quotes honoured) and the
# door's folder's TARNWICK.INI, under the OPTIONs.
set -eu
node=${1:?usage: tarnwick-node.sh NODE_FOLDER|- [LINE [OPTION...]]}
line=${2:-}
shift $(( $# < 2 ? $# : 2 ))
door=${TARNWICK:-tarnwick}
temporary=
if [ "$node" = - ]; then
    node=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-node-XXXXXX")
    temporary=yes
fi
mkdir -p "$node"
if [ -n "${TARNWICK_HOME:-}" ]; then
    home=$TARNWICK_HOME
else
    home=$node
    samples=$(dirname "$0")
    [ -f "$samples/TARNWICK.CFG" ] || samples=/usr/share/tarnwick
    for f in TARNWICK.CFG MLOGON.ASC; do
        ls "$node" | grep -qix "$f" || cp "$samples/$f" "$node/"
    done
fi
if ! ls "$node" | grep -qix DOOR.SYS; then
    # One call on COM1 for the line given, 60 minutes, ANSI colour.
    printf 'COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nY\r\nY\r\nGuest\r\nUnknown\r\n\r\n\r\n\r\n10\r\n1\r\n01/01/70\r\n3600\r\n60\r\nGR\r\n24\r\nN\r\n1\r\n1\r\n12/31/99\r\n1\r\nZ\r\n0\r\n0\r\n0\r\n9999\r\n' > "$node/DOOR.SYS"
fi
case "$line" in
    telnet) line=telnet:0 ;;
    raw) line=fd:0 ;;
esac
: "${TARNWICK_CONSOLE:=none}"
export TARNWICK_CONSOLE
cd "$node"
set -- --home "$home" "$@"
if [ -n "$line" ]; then set -- "$@" --line "$line"; fi
status=0
if [ -n "${TARNWICK_HOME:-}" ]; then "$door" --show "$@" "$node" || status=$?; fi
if [ "$status" -eq 0 ]; then "$door" "$@" "$node" || status=$?; fi
if [ -n "$temporary" ]; then cd / && rm -rf "$node"; fi
exit "$status"
