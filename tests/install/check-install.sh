#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what a desktop finds there: the program,
# its menu entry, the notebook file type, its icons at every size and its AppStream description, each valid for the
# tools that read them, and that the program the entry names starts.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
app_id=fi.norvelo.Vihkura

. "$(dirname "$0")/common.sh"
require_tools desktop-file-validate appstreamcli identify
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

expect_file() { [ -f "$prefix/$1" ] || fail "missing $1"; }

expect_file bin/vihkura
[ -x "$prefix/bin/vihkura" ] || fail "bin/vihkura is not executable"
desktop=share/applications/$app_id.desktop
metainfo=share/metainfo/$app_id.metainfo.xml
expect_file "$desktop"
expect_file "$metainfo"
expect_file share/mime/packages/$app_id.xml
expect_file share/man/man1/vihkura.1.gz
for size in 16 32 48; do
    icon=share/icons/hicolor/${size}x${size}/apps/vihkura.png
    expect_file "$icon"
    if [ -f "$prefix/$icon" ]; then
        actual=$(identify -format '%wx%h' "$prefix/$icon")
        [ "$actual" = "${size}x${size}" ] || fail "$icon is $actual"
    fi
done
expect_file share/icons/hicolor/scalable/apps/vihkura.svg
if [ -f "$prefix/share/icons/hicolor/scalable/apps/vihkura.svg" ]; then
    identify "$prefix/share/icons/hicolor/scalable/apps/vihkura.svg" >/dev/null ||
        fail "the scalable icon does not render"
fi

desktop-file-validate "$prefix/$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net "$prefix/$metainfo" || fail "appstreamcli rejects $metainfo"

entry() { sed -n "s/^$1=//p" "$prefix/$desktop"; }
[ "$(entry Name)" = "Vihkura 99" ] || fail "Name is '$(entry Name)'"
# The installed program by its full path, so that it starts whatever PATH holds.
[ "$(entry Exec)" = "$prefix/bin/vihkura %f" ] || fail "Exec is '$(entry Exec)'"
[ "$(entry MimeType)" = "application/x-vihkura-notebook;" ] || fail "MimeType is '$(entry MimeType)'"
[ "$(entry StartupWMClass)" = vihkura ] || fail "StartupWMClass is '$(entry StartupWMClass)'"
[ "$(entry Icon)" = vihkura ] || fail "Icon is '$(entry Icon)'"
[ "$(entry Terminal)" = false ] || fail "Terminal is '$(entry Terminal)'"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$prefix/$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"

# The entry's command starts, read by a desktop's own parser where gio is there to do it, with a
# PATH that does not hold the prefix.
command=$(entry Exec)
check_start "${command%% *}" "${command%% *}"
if command -v gio >/dev/null; then
    check_launch "gio launch of the entry" "$prefix/bin/vihkura" \
        env HOME="$work" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen gio launch "$prefix/$desktop"
fi

# A prefix with a blank and the characters a desktop entry escapes: the entry quotes the path,
# stays valid, and the desktop starts the program it names.
odd=$work/"my \"notes\" \$HOME"
cmake --install "$build" --prefix "$odd" >"$work/install-odd.log"
desktop-file-validate "$odd/$desktop" || fail "desktop-file-validate rejects $desktop in '$odd'"
if command -v gio >/dev/null; then
    check_launch "gio launch of the entry in '$odd'" "$odd/bin/vihkura" \
        env HOME="$work" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen gio launch "$odd/$desktop"
fi

echo "installed files: $(find "$prefix" -type f | wc -l), failures: $failures"
[ $failures -eq 0 ]
