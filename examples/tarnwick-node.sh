#!/bin/sh
# Starts Tarnwick for one call, for a BBS or a listener that cannot set
# environment variables per door or make a node folder itself.
#
#   tarnwick-node.sh NODE_FOLDER [LINE]
#
# NODE_FOLDER holds (or receives) DOOR.SYS; TARNWICK.CFG and MLOGON.ASC are
# copied there from the folder named by TARNWICK_HOME (default: the installed
# samples) when missing. LINE is what TARNWICK_COM1 should say; "telnet" is
# short for "telnet:0", the caller's socket on this script's standard input
# as under inetd or socat (whose addresses cannot hold a colon), and "raw" for
# "fd:0". When the node folder holds no DOOR.SYS, one is made for a caller on
# COM1.
set -eu
node=${1:?usage: tarnwick-node.sh NODE_FOLDER [LINE]}
line=${2:-}
home=${TARNWICK_HOME:-$(dirname "$0")}
[ -f "$home/TARNWICK.CFG" ] || home=/usr/share/tarnwick
mkdir -p "$node"
cd "$node"
for f in TARNWICK.CFG MLOGON.ASC; do
    ls | grep -qix "$f" || cp "$home/$f" .
done
if ! ls | grep -qix DOOR.SYS; then
    # One call on COM1 for the line given, 60 minutes, ANSI colour.
    printf 'COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nY\r\nY\r\nGuest\r\nUnknown\r\n\r\n\r\n\r\n10\r\n1\r\n01/01/70\r\n3600\r\n60\r\nGR\r\n24\r\nN\r\n1\r\n1\r\n12/31/99\r\n1\r\nZ\r\n0\r\n0\r\n0\r\n9999\r\n' > DOOR.SYS
fi
case "$line" in
    telnet) line=telnet:0 ;;
    raw) line=fd:0 ;;
esac
if [ -n "$line" ]; then export TARNWICK_COM1="$line"; fi
: "${TARNWICK_CONSOLE:=none}"
export TARNWICK_CONSOLE
exec "${TARNWICK:-tarnwick}"
