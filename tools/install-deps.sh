#!/usr/bin/env bash
# Installs the Debian packages that the project needs, on Debian 12 (bookworm) or Debian 13
# (trixie): every package below has the same name on both. Packages already present are left
# alone, so a second run costs nothing. A package that this machine's release does not have is
# named before anything is installed.
#   tools/install-deps.sh play    what building and playing the game needs
#   tools/install-deps.sh test    that, and everything the tests, benchmarks, the help-picture
#                                 tool and the Debian package need (the default)
#   tools/install-deps.sh SET --list   prints the set's packages, one a line, and installs nothing
set -euo pipefail

set_name="${1:-test}"
list_only="${2:-}"

# Building and playing: the compiler and build tools, Qt with its Wayland platform (for a
# desktop that serves no X11), the Wayland client library's header (the game asks the
# compositor whether it draws title bars), and the sound library's header (the game opens
# libcanberra at its first beep).
play_packages=(
    cmake ninja-build g++ pkg-config qt6-base-dev qt6-wayland libgl-dev libcanberra-dev
    libwayland-dev
)

test_packages=(
    # tests and benchmarks; the X libraries are for the benchmarks' window and key probe; the
    # toolkit's platform interface lets a test queue a key press as the window system does
    libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxdamage-dev libxtst-dev
    qt6-base-private-dev
    # end-to-end tests: a real X server, window managers (one that tells a program its frame
    # in advance and one that does not), key presses, the window manager's close, screenshots,
    # and OCR to read the labels and the message box
    python3 xvfb xauth openbox twm xdotool x11-utils wmctrl imagemagick tesseract-ocr
    tesseract-ocr-eng
    # every end-to-end session's own D-Bus session bus, as a desktop has
    dbus-daemon
    # the window managers of KDE Plasma and GNOME, which tell a program its frame only once
    # they have drawn it; and KWin's own title bar (Breeze), which Plasma draws and without
    # which KWin draws none
    kwin-x11 kwin-style-breeze mutter
    # the fresh-machine check: a minimal Debian made from the mirror apt uses
    debootstrap
    # the end-to-end test on Wayland: a compositor with a headless output, its key presses and
    # screenshots
    sway wtype grim
    # KDE Plasma's Wayland session: KWin's compositor with XWayland, and GLib's D-Bus binding
    # for the test's calls on KWin (its scripting and screenshots)
    kwin-wayland xwayland python3-gi
    # GNOME Shell itself (on Wayland, with XWayland), and the X settings daemon that gives X11
    # programs the session's scale
    gnome-shell gnome-settings-daemon
    # the beep's end-to-end test: a sound server to play it into a null sink and record it
    # there (pulseaudio brings pactl, parec and the sound library's route to it), and sox to
    # measure the recording
    pulseaudio sox
    # the end-to-end test with a screen reader: the accessibility bus, the Orca screen reader
    # (its debug log records what it would speak) and the AT-SPI bindings that read the tree
    at-spi2-core orca python3-pyatspi
    # fonts for the help-picture tool and the toolkit's dialogs
    fonts-noto-core fonts-dejavu-core
    # the check that the launcher icon's committed PNG copies match its drawing, checks of the
    # desktop entry and metainfo, the Debian package (its hardening flags, its shared-library
    # dependencies, and lintian's check of it)
    librsvg2-bin desktop-file-utils appstream dpkg-dev file lintian
    # sanitizer runtimes and formatting
    clang-format
)

case "$set_name" in
    play) packages=("${play_packages[@]}") ;;
    test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "install-deps: unknown set '$set_name' (play or test)" >&2
        exit 2
        ;;
esac

if [ "$list_only" = "--list" ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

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
# The releases whose package names the lists above were checked against.
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
case "$release" in
    bookworm | trixie) ;;
    *) echo "install-deps: this is not Debian 12 or 13 (release '${release:-unknown}');" \
        "trying the same package names" >&2 ;;
esac

echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
unavailable=()
for p in "${missing[@]}"; do
    candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: //p')
    [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || unavailable+=("$p")
done
if [ ${#unavailable[@]} -ne 0 ]; then
    echo "install-deps: ${release:-this release}'s package lists have no ${unavailable[*]}" \
        "(is its main component in apt's sources?)" >&2
    exit 1
fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
