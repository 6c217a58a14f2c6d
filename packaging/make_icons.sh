#!/usr/bin/env bash
# Renders the application icon from the game's own models (packaging/icon/scene.json: the hero beside a
# lit bomb) and writes packaging/icons/<size>.png for every hicolor size, as a rounded tile with an outline.
#   packaging/make_icons.sh [BLASTGRID]     (default build/blastgrid; needs ImageMagick)
# The PNGs are committed; run this again after changing the icon scene or the models it shows.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="${1:-$here/../build/blastgrid}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Rendered at twice the largest size, so the downscale smooths every edge.
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$exe" --content "$here/icon" --size 1024x1024 --frames 3 \
    --fixed-dt 0.0166667 --log-level error --screenshot "$work/render.png"

convert -size 1024x1024 xc:none -fill white -draw "roundrectangle 16,16 1007,1007 200,200" "$work/mask.png"
convert "$work/render.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
    -fill none -stroke '#7a3d08' -strokewidth 22 -draw "roundrectangle 27,27 996,996 190,190" "$work/tile.png"

mkdir -p "$here/icons"
for size in 16 22 24 32 48 64 128 256 512; do
    convert "$work/tile.png" -filter Lanczos -resize "${size}x${size}" -strip "PNG32:$here/icons/$size.png"
done
echo "icons written to $here/icons"
