#!/usr/bin/env bash
# Every module keeps its state in variables of its own and has a reset that
# sets them back; start-up and the test fixtures call one list of resets
# (DoorResetAll, which calls KitResetAll). This check finds every variable
# that a source file defines outside any function (whatever its type or name),
# and fails when no function reachable from DoorResetAll assigns it: a module
# added without joining the list would carry one test's state into the next,
# and one call's into a later run in-process.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# State tied to an open resource is reset when that resource is closed, not
# by the list: the sysop's terminal, its output and the console's socket.
owned_by_close="platform/terminal_curses.cpp platform/terminal_output.cpp platform/console_socket.cpp"

sources=$(ls platform/*.cpp console/*.cpp support/*.cpp kit/*.cpp records/*.cpp door/*.cpp setup/*.cpp | grep -v '_test.cpp$')

# The variables a file defines at namespace scope: declarations ending in ";"
# at the depth of a namespace (not in a function, struct or class), that are
# not constant, a type, a using, an extern or a function.
module_variables() {
    awk '
        function strip(s) { gsub(/"([^"\\]|\\.)*"/, "\"\"", s); gsub(/'\''([^'\''\\]|\\.)*'\''/, "0", s); sub(/\/\/.*/, "", s); return s }
        {
            line = strip($0)
            if (line ~ /^[ \t]*namespace[ \t]*[A-Za-z_]*[ \t]*\{/) { ns[depth + 1] = 1 }
            scope = depth == 0 || ns[depth]
            if (scope && line ~ /;[ \t]*$/ && line !~ /^[ \t]*(constexpr|const |static_assert|using|typedef|extern|template|enum|struct|class|return|#)/ &&
                line !~ /\(/ && line ~ /^[ \t]*[A-Za-z_][A-Za-z0-9_:<>,*& \t]*[ *&][A-Za-z_][A-Za-z0-9_:]*(\[[^]]*\])?[ \t]*(=[^=].*|\{.*\})?;[ \t]*$/) {
                decl = line
                sub(/[ \t]*(=.*|\{.*\})?;[ \t]*$/, "", decl)
                sub(/\[[^]]*\][ \t]*$/, "", decl)
                n = split(decl, words, /[ \t*&]+/)
                name = words[n]
                sub(/.*::/, "", name)
                print name
            }
            opens = gsub(/\{/, "{", line); closes = gsub(/\}/, "}", line)
            depth += opens - closes
            for (d = depth + 1; d <= depth + closes + 1; ++d) delete ns[d]
        }' "$1"
}

# The body of function NAME (one line or up to the closing brace in column 1),
# in the files given after it (all sources when none are).
body_of() {
    local name="$1"
    shift
    [ $# -gt 0 ] || set -- $sources
    awk -v name="$name" '
        FNR == 1 { inside = 0 }
        $0 ~ "^[a-zA-Z].*[ *&:]" name "\\([^)]*\\) *\\{" { inside = 1 }
        inside { print }
        inside && (/^\}/ || /\}$/ && $0 ~ name "\\([^)]*\\) *\\{") { inside = 0 }' "${@:-$sources}"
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
# A variable counts as reset only by a reset of its own file: most modules
# call their state State, and another file's reset of its own State says
# nothing of this one.
failed=0
for file in $sources; do
    case " $owned_by_close " in *" $file "*) continue ;; esac
    vars=$(module_variables "$file")
    [ -n "$vars" ] || continue
    bodies=$(for fn in $reached; do body_of "$fn" "$file"; done)
    for var in $vars; do
        if grep -qE "(^|[^A-Za-z0-9_.>])(State\.|[A-Za-z_]*::)?$var[ \t]*=[^=]" <<<"$bodies"; then
            echo "ok: $file $var"
        else
            echo "FAIL: $file keeps $var, and no reset of its own that DoorResetAll reaches sets it"
            failed=1
        fi
    done
done
[ "$failed" -eq 0 ] && echo "every module's state is in the reset list"
exit "$failed"
