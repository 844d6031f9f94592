#!/usr/bin/env bash
# The layer check must be able to fail: in a copy of the sources, an include
# of the door's state from records/ (a layer below it) and one of the setup
# dialogue from door/ (beside it) have each to be named.
set -euo pipefail
source_dir="${1:-$(dirname "$0")/..}"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for folder in platform console support kit records door setup testing; do
    mkdir -p "$copy/$folder"
    cp "$source_dir/$folder"/*.cpp "$source_dir/$folder"/*.h "$copy/$folder/" 2>/dev/null || true
done
cp "$source_dir/testing/check_layers.sh" "$copy/testing/"
bash "$copy/testing/check_layers.sh" "$copy" >/dev/null || { echo "FAIL: the unchanged sources do not pass"; exit 1; }
for up in 'records/archive.cpp door/doorsettings.h' 'door/run.cpp setup/dialogue.h' 'support/render.cpp kit/kit.h'; do
    read -r file target <<<"$up"
    cp "$source_dir/$file" "$copy/$file"
    sed -i "0,/^#include \"/s||#include \"$target\"\n#include \"|" "$copy/$file"
    if out=$(bash "$copy/testing/check_layers.sh" "$copy"); then
        echo "FAIL: $file including $target passes"
        exit 1
    fi
    grep -q "^FAIL: $file .* includes $target" <<<"$out" || { echo "FAIL: not named: $file including $target"; exit 1; }
    cp "$source_dir/$file" "$copy/$file"
done
echo "ok: an include up or beside the layers is named"
