#!/bin/sh
# Starts Tarnwick for DayDream BBS, which writes the drop file beside the
# command it runs and appends the node number to the command's words:
#
#   DOOR_EXECUTE /bbs/doors/tarnwick/tarnwick-daydream.sh [--show]
#   (DayDream runs: tarnwick-daydream.sh [--show] NODE)
#
# With DOOR_TYPE 7 DayDream writes dorinfo<node>.def (one file for each
# node), with DOOR_TYPE 8 door.sys (one file for every node, so only one
# caller at a time): the node's own dorinfo file is taken where it is there,
# so that node 1's stale file is never node 2's caller. The caller is on the
# door's standard input and output (a pty). TARNWICK_HOME is the door's
# folder (default: this script's folder, where DayDream writes the drop
# files); %N in TARNWICK_CONSOLE is the node (unix:/bbs/doors/tarnwick/
# node%N.sock). No argument may hold a "/": DayDream writes the drop file
# up to the last "/" of the whole command.
set -eu
here=$(dirname "$0")
show=
[ "${1:-}" = --show ] && { show=--show; shift; }
node=${1:?usage: tarnwick-daydream.sh [--show] NODE}
case "$node" in *[!0-9]*|'') echo "tarnwick-daydream.sh: the node is a number, not '$node'" >&2; exit 1 ;; esac
[ $# -eq 1 ] || { echo "tarnwick-daydream.sh: the node is the last argument, nothing after it" >&2; exit 1; }
home=${TARNWICK_HOME:-$here}
drop=
for name in "dorinfo$node.def" "DORINFO$node.DEF" door.sys DOOR.SYS; do
    if [ -f "$here/$name" ]; then drop=$here/$name; break; fi
done
[ -n "$drop" ] || { echo "tarnwick-daydream.sh: no dorinfo$node.def or door.sys in $here" >&2; exit 1; }
TARNWICK_CONSOLE=$(printf '%s' "${TARNWICK_CONSOLE:-none}" | sed "s/%N/$node/g")
export TARNWICK_CONSOLE
exec "${TARNWICK:-tarnwick}" $show --home "$home" --line stdio "$drop"
