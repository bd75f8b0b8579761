#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, updates the file type and application caches of
# the prefix as the triggers of shared-mime-info and desktop-file-utils do for the package, and
# asks xdg-mime, as a file manager would, what a .vhk file is and what opens it.
# Usage: check-mime.sh BUILD_DIR
set -euo pipefail
build=$1
type=application/x-vihkura-notebook

. "$(dirname "$0")/common.sh"
require_tools update-mime-database update-desktop-database xdg-mime gio
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# Only the prefix and the system's own data: nothing of the user who runs the test. gio answers
# for GNOME, as on a Debian desktop; without a desktop xdg-mime would ask file(1) instead.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_CONFIG_DIRS=$work/xdg XDG_DATA_DIRS=$prefix/share:/usr/share XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"

printf 'abc\r\nDKSLJDSWNELDNEOOOIF\r\n' >"$work/muistio.vhk"
printf 'abc\r\n' >"$work/muistio.txt"
found=$(xdg-mime query filetype "$work/muistio.vhk")
[ "$found" = $type ] || fail "a .vhk file is '$found', not $type"
found=$(xdg-mime query filetype "$work/muistio.txt")
[ "$found" = text/plain ] || fail "a .txt file is '$found': the test does not see the system's types"
found=$(xdg-mime query default $type)
[ "$found" = fi.norvelo.Vihkura.desktop ] || fail "$type opens with '$found'"

grep -qxF "$type text/plain" "$prefix/share/mime/subclasses" || fail "$type is no kind of text/plain"
grep -qxF "$type:vihkura" "$prefix/share/mime/icons" ||
    grep -qxF "$type:vihkura" "$prefix/share/mime/generic-icons" || fail "$type has not the program's icon"
described=$prefix/share/mime/application/x-vihkura-notebook.xml
grep -qF '<comment>Vihkura 99 notebook</comment>' "$described" || fail "no English comment"
grep -qF '<comment xml:lang="fi">Vihkura 99 -muistivihko</comment>' "$described" || fail "no Finnish comment"

echo "failures: $failures"
[ $failures -eq 0 ]
