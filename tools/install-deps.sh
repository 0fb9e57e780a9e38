#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need. Packages already
# present are left alone, so a second run costs nothing.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libcanberra-dev
    # tests and benchmarks; the X libraries are for the benchmarks' window and key probe
    libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxdamage-dev libxtst-dev
    # end-to-end tests: a real X server, a window manager, key presses, the window manager's
    # close, screenshots, and OCR to read the labels and the message box
    python3 xvfb xauth openbox xdotool x11-utils wmctrl imagemagick tesseract-ocr tesseract-ocr-eng
    # fonts for the help-picture tool and the toolkit's dialogs
    fonts-noto-core fonts-dejavu-core
    # the launcher icon, checks of the desktop entry and metainfo, the Debian package
    librsvg2-bin desktop-file-utils appstream dpkg-dev file
    # sanitizer runtimes and formatting
    clang-format
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
    sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
