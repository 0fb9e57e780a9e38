#!/usr/bin/env bash
# Builds the game's Debian package from scratch and prints the package's absolute path as its
# last line:
#   tools/build-package.sh [FOLDER]    makes FOLDER/korravane_<version>-<release>_<arch>.deb,
#                                      FOLDER (in the checkout) being build/package unless given
# <release> names the Debian release built on (1+deb12 on Debian 12, 1+deb13 on Debian 13): the
# package depends on that release's Qt. FOLDER is emptied first, so it must be new, empty or a
# package build folder of this script's own (it leaves a marker file there); any other folder
# is refused.
# A Release build without the tests, with Debian's hardening flags (dpkg-buildflags), and with
# every time the package holds set to the last commit's, so that two builds of one commit give
# the same bytes (tools/reproducible-check.sh compares two).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test >&2
dir=${1:-build/package}

# The time of the last commit (or, outside a git checkout, of the Debian changelog's latest
# entry) for the resource compiler's file times and CPack's archive times.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null ||
    dpkg-parsechangelog --file assets/debian/changelog --show-field Timestamp)
export SOURCE_DATE_EPOCH

# Debian's hardening flags, all of them: fortified functions, the stack protector, relocations
# made read-only and bound at start-up (BIND_NOW, not on by default). CMake reads no CPPFLAGS,
# so the preprocessor's go with the compiler's. They also map this folder to "." in what the
# compiler writes (-ffile-prefix-map), so the checkout's path leaves no trace.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Files made with the usual modes whatever the caller's umask, as Debian's package builds have
# them: CPack gives the package's own members the modes of the files it wrote.
umask 022

# From scratch: a build left from another commit would keep that commit's resource times.
marker=.korravane-package-build
if [ -e "$dir" ] && [ ! -e "$dir/$marker" ] && [ -n "$(ls -A "$dir" 2>/dev/null || echo x)" ]; then
    echo "build-package: $dir exists and is not a package build folder of this script's own" \
        "(it has no $marker file); not emptying it. Name a new or empty folder." >&2
    exit 1
fi
rm -rf "$dir"
mkdir -p "$dir"
touch "$dir/$marker"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$dir" >&2
(cd "$dir" && cpack -G DEB >&2)
realpath "$dir"/korravane_*.deb
