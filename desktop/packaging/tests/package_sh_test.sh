#!/usr/bin/env bash
# tools/package.sh, run in a small git checkout of its own with dpkg-buildpackage stood in
# for: what tree it hands over, in what order, and that it fails when the build fails, makes
# nothing, or is missing, leaving no earlier packages behind to be taken for new ones.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
arch=$(dpkg --print-architecture)

repo="$work/repo"
mkdir -p "$repo/tools" "$repo/debian" "$repo/build/ci"
cp "$src/tools/package.sh" "$repo/tools/"
printf '#!/bin/sh\nexit 0\n' >"$repo/tools/deps.sh"
chmod +x "$repo/tools/deps.sh"
cp "$src/debian/changelog" "$repo/debian/"
version=$(cd "$repo" && dpkg-parsechangelog -S Version)
printf '/build/\n' >"$repo/.gitignore"
echo tracked >"$repo/tracked.txt"
# Last in the list, deleted and not committed.
echo zz-gone >"$repo/zz-gone.txt"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=t -c user.email=t@brellwick.example commit -qm fixture
rm "$repo/zz-gone.txt"
echo new >"$repo/new.txt"
echo object >"$repo/build/ci/a.o"

# The stand-in: records its arguments, options and tree, then makes what STUB_MAKES says.
stub=$(stub_dir dpkg-buildpackage "$(
  cat <<STUB
echo "\$* | \$DEB_BUILD_OPTIONS" >>"$work/calls"
find . -mindepth 1 -maxdepth 2 | sort >"$work/tree"
case "\$STUB_MAKES:\$3" in
  all:-S) touch "../quorvane_$version.dsc" "../quorvane_${version}_source.changes" ;;
  all:-b) touch "../quorvane_${version}_$arch.deb" "../quorvane-dbgsym_${version}_$arch.deb" \
            "../quorvane_${version}_$arch.changes" ;;
  fail:*) echo "dpkg-buildpackage: broken stand-in" >&2; exit 2 ;;
esac
STUB
)")
out="$work/out"

expect_pass "a build" env PATH="$stub:$PATH" STUB_MAKES=all DEB_BUILD_OPTIONS= \
  bash "$repo/tools/package.sh" "$out"
want_calls="-us -uc -S | parallel=$(nproc)
-us -uc -b | parallel=$(nproc)"
[[ "$(cat "$work/calls")" == "$want_calls" ]] ||
  report "a build: calls were"$'\n'"$(cat "$work/calls")"$'\n'"not"$'\n'"$want_calls"
want_tree="./.gitignore
./debian
./debian/changelog
./new.txt
./tools
./tools/deps.sh
./tools/package.sh
./tracked.txt"
[[ "$(cat "$work/tree")" == "$want_tree" ]] ||
  report "a build: the tree handed over was"$'\n'"$(cat "$work/tree")"$'\n'"not"$'\n'"$want_tree"

rm "$work/calls"
expect_pass "build options of the caller's own" env PATH="$stub:$PATH" STUB_MAKES=all \
  DEB_BUILD_OPTIONS="nocheck parallel=2" bash "$repo/tools/package.sh" "$out"
grep -qx -- "-us -uc -b | nocheck parallel=2" "$work/calls" ||
  report "build options of the caller's own: calls were $(cat "$work/calls")"

expect_pass "a folder named from elsewhere" env -C "$work" PATH="$stub:$PATH" STUB_MAKES=all \
  bash "$repo/tools/package.sh" relative-out
[[ -f "$work/relative-out/quorvane_${version}_$arch.deb" ]] ||
  report "a folder named from elsewhere: no packages in $work/relative-out"

expect_fail "the build fails" "broken stand-in" env PATH="$stub:$PATH" STUB_MAKES=fail \
  bash "$repo/tools/package.sh" "$out"
[[ ! -e "$out/quorvane_${version}_$arch.deb" ]] || report "the build fails: the earlier .deb is still there"
expect_fail "the build makes nothing" "made no quorvane_$version\.dsc" \
  env PATH="$stub:$PATH" STUB_MAKES=none bash "$repo/tools/package.sh" "$out"
expect_fail "dpkg-buildpackage is missing" "dpkg-buildpackage: (command )?not found" \
  env PATH="$(path_without dpkg-buildpackage)" bash "$repo/tools/package.sh" "$out"
finish
