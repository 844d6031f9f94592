#!/bin/sh
# The logon step of tarnwick-door.sh, for BBSes that run a program as
# "<script> <node> <socket>" and can add no argument of their own (Magicka,
# from its Lua login script: bbs_run_door("/usr/share/tarnwick/tarnwick-show.sh",
# false)): shows the saved message to the caller who is logging on.
#
#   tarnwick-show.sh NODE SOCKET
#
# The same variables as tarnwick-door.sh.
set -eu
exec "$(dirname "$0")/tarnwick-door.sh" "${1:?usage: tarnwick-show.sh NODE SOCKET}" \
    "${2:?usage: tarnwick-show.sh NODE SOCKET}" --show
