#!/usr/bin/env bash
# Checks that the Debian package is reproducible: builds it twice from one commit, in two fresh
# clones at paths of different lengths, with different umasks and time zones, and compares the
# two packages byte for byte.
#   tools/reproducible-check.sh [COMMIT]    the commit to build, HEAD unless given
# The clones and their builds go to build/reproducible/ and are removed when the packages are
# the same; when they differ they are kept, and diffoscope (Debian's diffoscope, if installed)
# shows where.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
work=$PWD/build/reproducible
rm -rf "$work"
mkdir -p "$work"

build_in() {
    local checkout=$1 umask_value=$2 zone=$3
    git clone --quiet --shared --no-checkout . "$checkout"
    git -C "$checkout" checkout --quiet --detach "$commit"
    (umask "$umask_value" && TZ=$zone bash "$checkout/tools/build-package.sh" | tail -n 1)
}

echo "reproducible-check: building $commit twice" >&2
first=$(build_in "$work/a" 022 UTC)
second=$(build_in "$work/second-checkout" 002 Pacific/Auckland)
for deb in "$first" "$second"; do
    [ -f "$deb" ] || { echo "reproducible-check: no package at $deb" >&2; exit 1; }
done
if cmp --quiet "$first" "$second"; then
    echo "reproducible-check: the two packages are identical: $(sha256sum "$first" | cut -c1-64)"
    rm -rf "$work"
    exit 0
fi
echo "reproducible-check: the two packages differ:" >&2
echo "  $first" >&2
echo "  $second" >&2
if command -v diffoscope >/dev/null; then
    diffoscope "$first" "$second" >&2 || true
else
    echo "reproducible-check: install diffoscope to see where" >&2
fi
exit 1
