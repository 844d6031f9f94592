#!/usr/bin/env bash
# Every module keeps its state in one variable and has a reset that sets it
# back; start-up and the test fixtures call one list of resets (DoorResetAll,
# which calls KitResetAll). This check finds each module's state variable,
# the function that resets it, and fails when that function cannot be reached
# from DoorResetAll: a module added without joining the list would carry one
# test's state into the next, and one call's into a later run in-process.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# State tied to an open resource is reset when that resource is closed, not
# by the list: the sysop's terminal and the console's listening socket.
owned_by_close="platform/terminal_curses.cpp platform/terminal_output.cpp platform/console_socket.cpp"

sources=$(ls platform/*.cpp console/*.cpp support/*.cpp kit/*.cpp door/*.cpp setup/*.cpp | grep -v '_test.cpp$')

# The body of function NAME (one line or up to the closing brace in column 1).
body_of() {
    awk -v name="$1" '
        $0 ~ "^[a-zA-Z].*[ *&]" name "\\(\\) *\\{" { inside = 1 }
        inside { print }
        inside && (/^\}/ || /\}$/ && $0 ~ name "\\(\\) *\\{") { exit }' $sources
}

# Resets reachable from DoorResetAll.
reached="DoorResetAll"
todo="DoorResetAll"
while [ -n "$todo" ]; do
    next=""
    for fn in $todo; do
        for called in $(body_of "$fn" | sed "s://.*::" | grep -oE '\b[A-Za-z]*(Reset|Clear)[A-Za-z]*\(\)' | tr -d '()' | sort -u); do
            case " $reached " in *" $called "*) continue ;; esac
            reached="$reached $called"
            next="$next $called"
        done
    done
    todo="$next"
done

failed=0
for file in $sources; do
    # "TypeName Variable;" at the start of a line: a module's state.
    { grep -oE '^[A-Z][A-Za-z]*(State|Data|Settings|Info) [A-Z][A-Za-z]*;' "$file" || true; } | while read -r type var; do
        var=${var%;}
        case " $owned_by_close " in *" $file "*) continue ;; esac
        reset=$(awk -v var="$var" -v type="$type" '
            /^[a-zA-Z].*\(\) *\{/ { fn = $0; sub(/\(\).*/, "", fn); sub(/.* /, "", fn) }
            index($0, var " = " type "{}") { print fn; exit }' "$file")
        if [ -z "$reset" ]; then
            echo "FAIL: $file keeps $type $var but no function sets it back to $type{}"
            exit 1
        fi
        case " $reached " in
            *" $reset "*) echo "ok: $file $var by $reset" ;;
            *) echo "FAIL: $file resets $var in $reset, which DoorResetAll never calls"; exit 1 ;;
        esac
    done || failed=1
done
[ "$failed" -eq 0 ] && echo "every module's state is in the reset list"
exit "$failed"
