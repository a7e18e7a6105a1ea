#!/usr/bin/env bash
# Packs a built site into Torvane-VERSION-web.tar.gz, ready for any static web host: one folder
# Torvane-VERSION-web/ with the site's files, so that unpacking it in a web root replaces nothing
# there; names sorted, owner 0/0 and one fixed time (SOURCE_DATE_EPOCH when set,
# else the last commit's), so that the same site always gives the same archive.
#   scripts/package-web.sh [web tree] [output folder]    defaults: build-web TREE/packages
# Alone, without a built site in build-web/, it builds one first.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

tree=${1:-build-web}
site="$tree/site"
if [ $# -eq 0 ] && [ ! -f "$site/sw.js" ]; then scripts/build-web.sh "$tree"; fi
[ -f "$site/sw.js" ] || fail "no built site in $site"
version=$(cache_value "$tree" CMAKE_PROJECT_VERSION)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
output=${2:-$tree/packages}
archive="$output/Torvane-$version-web.tar.gz"

folder="Torvane-$version-web"

mkdir -p "$output"
tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$epoch" --mode='u=rwX,go=rX' --directory="$site" \
    --transform="s,^\.,$folder," . |
    gzip -9 --no-name >"$archive"
echo "Wrote $archive"
