#!/usr/bin/env bash
# The reset check must be able to fail: in a copy of the sources, one reset
# taken out of the list has to be named, although another module's state has
# the same name and is still reset.
set -euo pipefail
source_dir="${1:-$(dirname "$0")/..}"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for folder in platform console support kit records door setup testing; do
    mkdir -p "$copy/$folder"
    cp "$source_dir/$folder"/*.cpp "$copy/$folder/" 2>/dev/null || true
done
cp "$source_dir/testing/check_resets.sh" "$copy/testing/"

bash "$copy/testing/check_resets.sh" "$copy" >/dev/null || { echo "FAIL: the unchanged sources do not pass"; exit 1; }
sed -i '/^    PublishReset();$/d' "$copy/door/run.cpp"
if out=$(bash "$copy/testing/check_resets.sh" "$copy"); then
    echo "FAIL: with PublishReset() taken out of DoorResetAll the check still passes"
    exit 1
fi
grep -q '^FAIL: records/publish.cpp keeps State' <<<"$out" || { echo "FAIL: the check did not name records/publish.cpp"; echo "$out" | grep FAIL; exit 1; }
echo "ok: a reset taken out of the list is named"
