#!/usr/bin/env bash
# Installs the built tree into a temporary prefix, as `cmake --install` does for a user, and checks the
# installation from there: where each file went, both programs' --version, the window started offscreen
# from the installed copy listing every shipped guide set (found below its prefix, no copy beside it),
# and the desktop entry and metainfo by the desktop's own validators.
#   Installtree.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/vowelscope bin/vowelscope-analyze share/applications/vowelscope.desktop \
         share/icons/hicolor/scalable/apps/vowelscope.svg share/metainfo/jp.halcyon.vowelscope.metainfo.xml \
         share/man/man1/vowelscope.1 share/man/man1/vowelscope-analyze.1 share/vowelscope/guide-ja.html; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
[ -e "$prefix/bin/regions" ] && fail "guide sets installed beside the programs"
shipped=$(ls "$source"/regions/*.ini | wc -l)
installed=$(ls "$prefix"/share/vowelscope/regions/*.ini | wc -l)
[ "$shipped" -eq "$installed" ] || fail "$installed of $shipped guide sets installed"

# Both answer --version with the project's version, without a display.
[ "$(env -u DISPLAY "$prefix/bin/vowelscope" --version)" = "vowelscope $version" ] || fail "vowelscope --version"
[ "$("$prefix/bin/vowelscope-analyze" --version)" = "vowelscope-analyze $version" ] || fail "vowelscope-analyze --version"
grep -q "$version" "$prefix/share/metainfo/jp.halcyon.vowelscope.metainfo.xml" || fail "metainfo without the version"
grep -q "Vowelscope $version" "$prefix/share/man/man1/vowelscope.1" || fail "manual page without the version"

# The installed window, started from elsewhere with a user of its own, lists every shipped set.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
listed=$(cd "$work" && "$prefix/bin/vowelscope" --list-guides) || fail "the installed window did not start"
count=$(printf '%s\n' "$listed" | grep -c .)
[ "$count" -eq "$shipped" ] || fail "the installed window lists $count guide sets of $shipped:
$listed"
for f in "$source"/regions/*.ini; do
  caption=$(sed -n '/^\[Information\]/,/^\[/s/^Caption=//p' "$f" | tr -d '\r' | head -n 1)
  printf '%s\n' "$listed" | grep -qxF "$caption" || fail "guide set \"$caption\" ($f) not listed"
done

desktop-file-validate "$prefix/share/applications/vowelscope.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/jp.halcyon.vowelscope.metainfo.xml" >/dev/null \
  || { appstreamcli validate --no-net "$prefix/share/metainfo/jp.halcyon.vowelscope.metainfo.xml"; fail "appstreamcli validate"; }
echo "install tree ok: $installed guide sets listed from $prefix"
