#!/usr/bin/env bash
# Shows that anyone can rebuild a release and get the same bytes: builds the release of HEAD
# twice, one build after the other, in two folders of different depth, the second under another
# time zone and umask, and compares the two dist folders with cmp. On a difference diffoscope
# reports where the files part, and the test fails.
#   scripts/test-release.sh [folder]    default: build-release-test
# The first build stays in FOLDER/first (work/ and dist/) for scripts/test-packages.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

top=$(realpath -m "${1:-build-release-test}")
first=$top/first
second=$top/second/a/deeper/folder
. scripts/common.sh
install_missing diffoscope-minimal

rm -rf "$top"
echo "== Release build 1 in $first"
SECONDS=0
scripts/release.sh "$first/work" "$first/dist"
first_seconds=$SECONDS
echo "== Release build 2 in $second"
# A POSIX zone string, so that it needs no tzdata: eleven hours west of UTC.
(umask 077 && TZ=XST+11 scripts/release.sh "$second/work" "$second/dist")
second_seconds=$((SECONDS - first_seconds))

echo "== Comparing the two dist folders"
names=$(find "$first/dist" -type f -printf '%P\n' | sort)
second_names=$(find "$second/dist" -type f -printf '%P\n' | sort)
[ "$names" = "$second_names" ] ||
    fail "the builds made different files: $(tr '\n' ' ' <<<"$names")and $(tr '\n' ' ' <<<"$second_names")"
(cd "$first/dist" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS does not match"
differing=()
for name in $names; do
    if ! cmp "$first/dist/$name" "$second/dist/$name"; then
        differing+=("$name")
        diffoscope --text - "$first/dist/$name" "$second/dist/$name" || true
    fi
done
[ ${#differing[@]} -eq 0 ] || fail "not reproducible: ${differing[*]}"
echo "Both builds gave the same bytes (builds of $first_seconds s and $second_seconds s):"
cat "$first/dist/SHA256SUMS"
