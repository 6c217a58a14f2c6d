#!/usr/bin/env bash
# Builds the Debian package from a finished build tree, checks it as a distribution would (desktop entry,
# AppStream metainfo, lintian's errors), unpacks it into a scratch root and runs the unpacked game from
# another folder: it must find its own content beside it and write its save to the XDG data folder.
#   package_test.sh BUILD_DIR
# Exits 77 (skipped) where the packaging tools are missing.
set -euo pipefail
build="$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)"

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "package test: skipped, $tool is not installed (./test.sh installs it)"
        exit 77
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    echo "package test: cpack failed"
    exit 1
}
deb="$(ls "$work"/out/*.deb)"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Depends

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/org.blastgrid.Blastgrid.desktop"
metainfo="$root/usr/share/metainfo/org.blastgrid.Blastgrid.metainfo.xml"
for f in "$root/usr/games/blastgrid" "$root/usr/share/blastgrid/content/scene.json" "$desktop" "$metainfo" \
    "$root/usr/share/icons/hicolor/16x16/apps/org.blastgrid.Blastgrid.png" \
    "$root/usr/share/icons/hicolor/512x512/apps/org.blastgrid.Blastgrid.png" \
    "$root/usr/share/doc/blastgrid/copyright" "$root/usr/share/man/man6/blastgrid.6.gz"; do
    [ -e "$f" ] || { echo "package test: the package lacks ${f#"$root"}"; exit 1; }
done

desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
# Only lintian's errors fail the package; its warnings are printed for the record.
lintian --fail-on error "$deb" 2>&1 | tee "$work/lintian.log"
echo "lintian: $(grep -c '^W:' "$work/lintian.log" || true) warnings"

# Run from an unrelated folder, with a fresh home, so neither the source tree nor an old save helps.
mkdir -p "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" ALSOFT_DRIVERS=null \
    "$root/usr/games/blastgrid" --headless --frames 120 --log-level debug 2>"$work/run.log" || {
    cat "$work/run.log"
    echo "package test: the installed game failed"
    exit 1
}
grep -q "using the content beside the executable, $root/usr/share/blastgrid/content" "$work/run.log" || {
    cat "$work/run.log"
    echo "package test: the installed game did not use the content installed beside it"
    exit 1
}
[ -s "$work/home/data/blastgrid/Save.dat" ] || {
    echo "package test: no save in the XDG data folder"
    exit 1
}
echo "package test: passed"
