#!/usr/bin/env bash
# Builds the Debian package from a Release build, installs it on this machine with apt, starts
# the installed /usr/bin/korravane on a virtual X server and waits until its help window is
# mapped. Every wait is bounded; the game and the X server are ended on the way out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

dir=build/package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir"
rm -f "$dir"/korravane_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/korravane_*.deb)
echo "package-check: built $deb"
dpkg-deb --field "$deb" Package Version Depends

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --reinstall "./$deb" >/dev/null
for f in /usr/bin/korravane \
    /usr/share/applications/org.example.korravane.desktop \
    /usr/share/metainfo/org.example.korravane.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.example.korravane.svg \
    /usr/share/icons/hicolor/256x256/apps/org.example.korravane.png; do
    [ -e "$f" ] || { echo "package-check: $f is not installed" >&2; exit 1; }
done

# A display of our own between :70 and :89.
display=""
for n in $(seq 70 89); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "package-check: no free X display between :70 and :89" >&2; exit 1; }

xvfb=""
game=""
cleanup() {
    [ -z "$game" ] || kill "$game" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 200); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || { echo "package-check: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { echo "package-check: Xvfb not ready after 10 s" >&2; exit 1; }

/usr/bin/korravane &
game=$!
if ! timeout 30 xdotool search --sync --onlyvisible --name '^Help$' >/dev/null; then
    echo "package-check: the installed game showed no help window within 30 s" >&2
    exit 1
fi
echo "package-check: the installed game started and showed its help window"
