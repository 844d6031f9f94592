#!/bin/sh
# Starts Tarnwick for BBSes that run a door as "<script> <node> <socket>"
# without choosing its folder (Magicka, Talisman).
#
#   tarnwick-door.sh NODE SOCKET [--show]
#
# TARNWICK_HOME is the door's folder (TARNWICK.CFG, MLOGON.ASC, RECALL.DAT;
# default: this script's folder). TARNWICK_DROP_DIR is where the BBS writes
# the node's drop files, %N standing for the node number, for example
# /bbs/magicka/node%N or /bbs/talisman/temp/%N. The socket is the caller's own
# telnet connection: the door speaks telnet on it without offers of its own.
# A third argument --show shows the saved message instead (a logon step). The
# words of TARNWICK_OPTIONS (say --idle 10 --encoding utf8) go to the door in
# both kinds of run.
set -eu
node=${1:?usage: tarnwick-door.sh NODE SOCKET [--show]}
socket=${2:?usage: tarnwick-door.sh NODE SOCKET [--show]}
home=${TARNWICK_HOME:-$(dirname "$0")}
pattern=${TARNWICK_DROP_DIR:?set TARNWICK_DROP_DIR to the folder of the drop files, with %N for the node}
case "$node" in *[!0-9]*|'') echo "tarnwick-door.sh: the node is a number, not '$node'" >&2; exit 1 ;; esac
drop=$(printf '%s' "$pattern" | sed "s/%N/$node/g")
: "${TARNWICK_CONSOLE:=none}"
export TARNWICK_CONSOLE
set -f
# shellcheck disable=SC2086  # the options are words
exec "${TARNWICK:-tarnwick}" ${3:+"$3"} ${TARNWICK_OPTIONS:-} --home "$home" --line "telnet-passive:$socket" "$drop"
