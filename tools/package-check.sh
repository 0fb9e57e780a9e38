#!/usr/bin/env bash
# Builds the Debian package (tools/build-package.sh), has lintian check it (any error or
# warning fails), installs it on this machine with apt, checks the installed files, starts the
# installed /usr/games/korravane on a virtual X server and waits until its help window is
# mapped. Every wait is bounded; the game and the X server are ended on the way out, and the
# package is removed again (unless it was installed before the check, which then leaves the
# package it built in its place).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

deb=$(bash tools/build-package.sh | tail -n 1)
echo "package-check: built $deb"
dpkg-deb --field "$deb" Package Version Depends

# Info tags are advice; errors and warnings fail. One warning is let through, as the README
# explains: a first Debian changelog entry is expected to close the bug that announced the
# package to Debian, and this package is not in Debian.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" || {
    echo "package-check: lintian found errors or warnings in $deb" >&2
    exit 1
}
echo "package-check: lintian reports no error and no warning"

xvfb=""
bus=""
game=""
remove_package=""
cleanup() {
    [ -z "$game" ] || kill "$game" 2>/dev/null || true
    [ -z "$bus" ] || kill "$bus" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    if [ -n "$remove_package" ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq korravane >/dev/null &&
            echo "package-check: removed the package again" ||
            echo "package-check: could not remove the package: apt-get purge korravane" >&2
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if dpkg-query -W -f='${Status}' korravane 2>/dev/null | grep -q "install ok installed"; then
    echo "package-check: korravane was installed before; the package built now stays installed"
else
    remove_package=yes
fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --reinstall "$deb" >/dev/null
entry=/usr/share/applications/org.example.korravane.desktop
for f in /usr/games/korravane "$entry" \
    /usr/share/metainfo/org.example.korravane.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.example.korravane.svg \
    /usr/share/icons/hicolor/256x256/apps/org.example.korravane.png \
    /usr/share/man/man6/korravane.6.gz \
    /usr/share/doc/korravane/copyright /usr/share/doc/korravane/changelog.Debian.gz; do
    [ -e "$f" ] || { echo "package-check: $f is not installed" >&2; exit 1; }
done
grep -qx 'Exec=/usr/games/korravane' "$entry" || {
    echo "package-check: the launcher entry does not start /usr/games/korravane:" >&2
    grep '^Exec=' "$entry" >&2
    exit 1
}

# A display of our own between :70 and :89.
display=""
for n in $(seq 70 89); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "package-check: no free X display between :70 and :89" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 200); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || { echo "package-check: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { echo "package-check: Xvfb not ready after 10 s" >&2; exit 1; }

# A session bus of its own, as every desktop has: with none, the game would launch one (where
# dbus-x11 is installed) that outlives it. The daemon prints its address, then its id.
bus_info=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
bus=$(sed -n 2p <<<"$bus_info")
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info") /usr/games/korravane &
game=$!
if ! timeout 30 xdotool search --sync --onlyvisible --name '^Help$' >/dev/null; then
    echo "package-check: the installed game showed no help window within 30 s" >&2
    exit 1
fi
echo "package-check: the installed game started and showed its help window"
