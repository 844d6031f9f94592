#!/usr/bin/env bash
# The layers run one way: no file includes one from a layer above its own.
# Lowest first: platform/; support/ and console/ (side by side, neither
# including the other); kit/; setup/'s configuration record; records/; and on
# top door/ and the rest of setup/, neither including the other. Tests, the
# harness, tools and benchmarks may include anything.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The layer of a file, and the group it stands in within its layer.
layer_of() {
    case "$1" in
        platform/*) echo "0 platform" ;;
        support/*) echo "1 support" ;;
        console/*) echo "1 console" ;;
        kit/*) echo "2 kit" ;;
        setup/configrecord.*) echo "3 config" ;;
        records/*) echo "4 records" ;;
        door/*) echo "5 door" ;;
        setup/*) echo "5 setup" ;;
        *) echo "" ;;
    esac
}

failed=0
for file in $(ls platform/* support/* console/* kit/* setup/* records/* door/* 2>/dev/null |
              grep -E '\.(cpp|h)$' | grep -v '_test\.cpp$'); do
    read -r rank group <<<"$(layer_of "$file")"
    while IFS= read -r target; do
        [ -f "$target" ] || continue
        read -r targetRank targetGroup <<<"$(layer_of "$target")"
        [ -n "$targetRank" ] || continue
        if [ "$targetRank" -gt "$rank" ] || { [ "$targetRank" -eq "$rank" ] && [ "$targetGroup" != "$group" ]; }; then
            echo "FAIL: $file ($group) includes $target ($targetGroup), a layer above or beside its own"
            failed=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
[ "$failed" -eq 0 ] && echo "every include runs down the layers"
exit "$failed"
