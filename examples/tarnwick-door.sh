#!/bin/sh
# Starts Tarnwick for BBSes that run a door as "<script> <node> <socket>"
# without choosing its folder (Magicka, Talisman).
#
#   tarnwick-door.sh NODE SOCKET [--show]
#
# TARNWICK_HOME is the door's folder (TARNWICK.CFG, TARNWICK.INI, MLOGON.ASC,
# RECALL.DAT; default: this script's folder). TARNWICK_DROP_DIR is where the
# BBS writes the node's drop files, %N standing for the node number, for
# example /bbs/magicka/node%N or /bbs/talisman/temp/%N; %N stands for it in
# TARNWICK_CONSOLE too (unix:/bbs/doors/tarnwick/node%N.sock), since such a
# board has no placeholder of its own. The socket is the caller's own telnet
# connection: the door speaks telnet on it without offers of its own. A third
# argument --show shows the saved message instead (a logon step; a board
# that passes nothing but the node and the socket runs tarnwick-show.sh).
# The door reads TARNWICK_OPTIONS itself, in both kinds of run; options that
# are the same for every node are best kept in the folder's TARNWICK.INI.
set -eu
node=${1:?usage: tarnwick-door.sh NODE SOCKET [--show]}
socket=${2:?usage: tarnwick-door.sh NODE SOCKET [--show]}
home=${TARNWICK_HOME:-$(dirname "$0")}
pattern=${TARNWICK_DROP_DIR:?set TARNWICK_DROP_DIR to the folder of the drop files, with %N for the node}
case "$node" in *[!0-9]*|'') echo "tarnwick-door.sh: the node is a number, not '$node'" >&2; exit 1 ;; esac
case "${3:-}" in ''|--show) ;; *) echo "tarnwick-door.sh: the third argument is --show or nothing, not '$3'" >&2; exit 1 ;; esac
drop=$(printf '%s' "$pattern" | sed "s/%N/$node/g")
TARNWICK_CONSOLE=$(printf '%s' "${TARNWICK_CONSOLE:-none}" | sed "s/%N/$node/g")
export TARNWICK_CONSOLE
exec "${TARNWICK:-tarnwick}" ${3:+"$3"} --home "$home" --line "telnet-passive:$socket" "$drop"
