#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch
# root and runs the installed door on the installed samples (a local call,
# answered at the sysop's console).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d /tmp/tarnwick-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/*.deb)
echo "built $(basename "$deb")"
dpkg-deb --info "$deb" | grep -E "Package|Depends" || true
dpkg -x "$deb" "$work/root"
for f in usr/bin/tarnwick usr/bin/tarnwick-setup usr/share/tarnwick/DOOR.SYS usr/share/tarnwick/TARNWICK.CFG \
         usr/share/tarnwick/MLOGON.ASC usr/share/tarnwick/DEUTSCH.LNG usr/share/tarnwick/tarnwick-node.sh usr/share/tarnwick/tarnwick-door.sh usr/share/tarnwick/tarnwick-daydream.sh \
         usr/share/doc/tarnwick/README.md usr/share/doc/tarnwick/docs/recipes.md usr/share/doc/tarnwick/docs/formats.md \
         usr/share/doc/tarnwick/copyright \
         usr/share/man/man1/tarnwick.1.gz usr/share/man/man1/tarnwick-setup.1.gz; do
    [ -e "$work/root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
# Every file the installed README links to is installed beside it.
doc="$work/root/usr/share/doc/tarnwick"
for link in $(grep -oE '\]\((docs/[^)#]+)' "$doc/README.md" | sed 's/^](//' | sort -u); do
    [ -e "$doc/$link" ] || { echo "the README links to $link, which the package lacks"; exit 1; }
done
# The manual pages name installed files only (/usr/local is where
# cmake --install goes, not the package).
for page in tarnwick tarnwick-setup; do
    for path in $(zcat "$work/root/usr/share/man/man1/$page.1.gz" | grep -oE '/usr/(bin|share)/[A-Za-z0-9_./-]+[A-Za-z0-9_]' | sort -u); do
        [ -e "$work/root$path" ] || { echo "$page(1) names $path, which the package lacks"; exit 1; }
    done
done
# The manual pages read without a warning from the formatter (a macro that
# joins words, an unknown request).
for page in tarnwick tarnwick-setup; do
    if command -v groff >/dev/null; then
        warnings=$(zcat "$work/root/usr/share/man/man1/$page.1.gz" | groff -man -ww -Tutf8 -z 2>&1 || true)
        [ -z "$warnings" ] || { echo "$page(1): $warnings"; exit 1; }
    else
        echo "$page(1): not formatted for warnings (groff is missing)"
    fi
    # An alternating-font macro joins its arguments without blanks: two
    # words in a row there run together on the page ("The command" as
    # "Thecommand").
    joined=$(zcat "$work/root/usr/share/man/man1/$page.1.gz" |
        grep -nE "^\.(BR|RB|BI|IB|IR|RI) ([^\"]*[[:space:]])?[A-Za-z']{2,} [A-Za-z']{2,}( |$)" || true)
    [ -z "$joined" ] || { echo "$page(1) runs words together: $joined"; exit 1; }
done
# The installed wrappers run the door installed beside them, whatever PATH
# holds (a board's start script may not name the install folder).
cmake --install "$build" --prefix "$work/prefix" >/dev/null
found=$(env -i PATH=/usr/bin:/bin "$work/prefix/share/tarnwick/tarnwick-node.sh" "$work/node" "" --version)
echo "$found" | grep -q "^tarnwick " || { echo "the installed wrapper found no door: $found"; exit 1; }
TARNWICK_INSTALLED_ROOT="$work/root" "$build/installed_e2e_test"
