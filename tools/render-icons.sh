#!/usr/bin/env bash
# Renders the launcher icon's PNG copies, at the sizes desktops look for, from the drawing in
# assets/desktop/org.example.korravane.svg. The copies are committed beside it, so building and
# installing the game needs no SVG renderer; run this whenever the drawing changes.
#   tools/render-icons.sh           rewrites assets/desktop/icons/<size>x<size>/*.png
#   tools/render-icons.sh --check   renders into a scratch folder and fails if a committed copy
#                                   differs from it by a pixel (the test launcher_icons_test)
# rsvg-convert comes from librsvg2-bin, compare from imagemagick (the test set).
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=(16 22 24 32 48 64 128 256)
icon=org.example.korravane
svg=assets/desktop/$icon.svg
committed=assets/desktop/icons

render_into() {
    local folder=$1 size
    for size in "${sizes[@]}"; do
        mkdir -p "$folder/${size}x$size"
        rsvg-convert --width="$size" --height="$size" --output="$folder/${size}x$size/$icon.png" "$svg"
    done
}

if [ "${1:-}" != "--check" ]; then
    render_into "$committed"
    echo "render-icons: wrote ${#sizes[@]} sizes into $committed"
    exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
render_into "$scratch"
stale=()
for size in "${sizes[@]}"; do
    png=${size}x$size/$icon.png
    # AE: the number of pixels that differ; compare exits non-zero when any does.
    compare -metric AE "$committed/$png" "$scratch/$png" null: 2>/dev/null || stale+=("$png")
done
if [ ${#stale[@]} -ne 0 ]; then
    echo "render-icons: $committed differs from $svg in: ${stale[*]}" >&2
    echo "render-icons: run bash tools/render-icons.sh and commit the result" >&2
    exit 1
fi
echo "render-icons: all ${#sizes[@]} committed sizes match $svg"
