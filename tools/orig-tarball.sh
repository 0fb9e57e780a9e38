#!/usr/bin/env bash
# Makes the upstream tarball that the Debian source package ("3.0 (quilt)") is built from: a
# commit's files but debian/, as korravane_<version>.orig.tar.xz beside the checkout, where
# dpkg-buildpackage looks for it.
#   tools/orig-tarball.sh [COMMIT]    the commit to take, HEAD unless given
# <version> is the upstream part of debian/changelog's latest version, which must be the
# project's version in CMakeLists.txt. The same commit always gives the same bytes; a tarball
# already there is kept if it is the same and refused otherwise, never overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")

debian_version=$(git show "$commit:debian/changelog" | sed -n '1s/^korravane (\([^)]*\)).*/\1/p')
upstream=${debian_version%-*}
project=$(git show "$commit:CMakeLists.txt" | sed -n 's/^project([^ ]* VERSION \([^ )]*\).*/\1/p')
if [ -z "$upstream" ] || [ "$upstream" != "$project" ]; then
    echo "orig-tarball: debian/changelog's latest version ($debian_version) is not for the" \
        "project's version ($project) in CMakeLists.txt; add a changelog entry for it" >&2
    exit 1
fi

target=$(cd .. && pwd)/korravane_$upstream.orig.tar.xz
made=$(mktemp "$target.XXXXXX")
trap 'rm -f "$made"' EXIT
# One compressing thread: xz gives the same bytes for the same input only so.
git archive --format=tar --prefix="korravane-$upstream/" "$commit" -- . ':(exclude)debian' |
    xz -6 --threads=1 >"$made"
if [ -e "$target" ]; then
    if cmp --quiet "$made" "$target"; then
        echo "orig-tarball: $target is already there, the same"
        exit 0
    fi
    echo "orig-tarball: $target exists and differs from what commit ${commit:0:12} gives;" \
        "not overwriting it (remove it if it is yours to remove)" >&2
    exit 1
fi
chmod 644 "$made"
mv "$made" "$target"
echo "orig-tarball: made $target from ${commit:0:12}"
