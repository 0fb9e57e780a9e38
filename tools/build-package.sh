#!/usr/bin/env bash
# Builds the game's Debian package for the Debian release this machine runs, from this
# checkout's files as they are, and prints the package's absolute path as its last line:
#   tools/build-package.sh [FOLDER]    FOLDER (in the checkout) being build/package unless given
# The package is built from debian/ as a distribution builds it (dpkg-buildpackage, the unit
# tests included), in a copy of the checkout in FOLDER, where the package lands; the checkout
# itself gets nothing. What the build needs is installed first (apt-get build-dep, with sudo).
# FOLDER is emptied first, so it must be new, empty or a package build folder of this script's
# own (it leaves a marker file there); any other folder is refused.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/package}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ! command -v dpkg-checkbuilddeps >/dev/null || ! dpkg-checkbuilddeps 2>/dev/null; then
    echo "build-package: installing what the package's build needs" >&2
    "${sudo[@]}" apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y -qq ./ >&2
fi

marker=.korravane-package-build
if [ -e "$dir" ] && [ ! -e "$dir/$marker" ] && [ -n "$(ls -A "$dir" 2>/dev/null || echo x)" ]; then
    echo "build-package: $dir exists and is not a package build folder of this script's own" \
        "(it has no $marker file); not emptying it. Name a new or empty folder." >&2
    exit 1
fi
rm -rf "$dir"
mkdir -p "$dir/korravane"
touch "$dir/$marker"
# The checkout's files as they are, changes not yet committed included; not the build folders.
git ls-files --cached --others --exclude-standard -z |
    tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$dir/korravane"
(cd "$dir/korravane" && dpkg-buildpackage -us -uc -b >&2)
realpath "$dir"/korravane_*.deb
