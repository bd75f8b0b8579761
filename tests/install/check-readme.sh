#!/usr/bin/env bash
# Runs the README's install steps as written, as a new user on a fresh machine would: in a fresh
# copy of the source, with a fresh home whose PATH holds no ~/.local/bin and nothing else of the
# user who runs the test. Then checks what the user has: the program and its manual page, a menu
# entry that starts the installed program whatever PATH holds, and a .vhk file that the desktop
# opens with it; and that the README's uninstall step takes every installed file away again.
# Usage: check-readme.sh SOURCE_DIR
set -euo pipefail
source=$1
type=application/x-vihkura-notebook

. "$(dirname "$0")/common.sh"
require_tools git make gio man xdg-mime update-mime-database update-desktop-database
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 ||
    { echo "SKIP: $source is not a git checkout, whose files could be copied"; exit $skip; }

# The indented lines of the section's code blocks: the first block is the install, the block that
# names install_manifest.txt the uninstall.
section() {
    awk '/^### Installing$/ { inside = 1; next } inside && /^#/ { exit } inside' "$source/README.md"
}
install_steps=$(section | awk '/^    / { print substr($0, 5); found = 1; next } found { exit }')
uninstall_steps=$(section | sed -n 's/^    \(.*install_manifest\.txt.*\)$/\1/p')
[ -n "$install_steps" ] || { echo "FAIL: the README's Installing section has no steps"; exit 1; }
[ -n "$uninstall_steps" ] || { echo "FAIL: the README's Installing section has no uninstall step"; exit 1; }
printf 'install steps:\n%s\nuninstall step:\n%s\n' "$install_steps" "$uninstall_steps"

# The files of the checkout as they are, committed or not, and none of its build folders.
checkout=$work/vihkura
mkdir "$checkout"
(cd "$source" && git ls-files -z --cached --others --exclude-standard --deduplicate |
    tar --null --ignore-failed-read -T - -cf -) | tar -C "$checkout" -xf -
home=$work/home
mkdir -m 700 "$home"
fresh_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# A fresh login: no variable of the test's own. JOBS keeps the build to two cores on a machine
# that others share; the Makefile takes it from the environment.
as_new_user() {
    (cd "$checkout" && env -i HOME="$home" PATH="$fresh_path" LANG=C.UTF-8 JOBS=2 "$@")
}
as_new_user bash -euo pipefail -c "$install_steps" >"$work/steps.log" 2>&1 ||
    { echo "FAIL: the README's install steps failed:"; tail -n 40 "$work/steps.log"; exit 1; }

program=$home/.local/bin/vihkura
entry=$home/.local/share/applications/fi.norvelo.Vihkura.desktop
[ -x "$program" ] || fail "the steps installed no $program"
[ -f "$entry" ] || fail "the steps installed no $entry"
# The manual page, as the README says to read it before ~/.local/bin is on PATH and after.
as_new_user man "$home/.local/share/man/man1/vihkura.1.gz" 2>&1 | grep -q 'vihkura - ' ||
    fail "man does not show $home/.local/share/man/man1/vihkura.1.gz"
found=$(as_new_user env PATH="$home/.local/bin:$fresh_path" man -w vihkura 2>&1 || true)
[ "$found" = "$home/.local/share/man/man1/vihkura.1.gz" ] ||
    fail "man -w vihkura with ~/.local/bin on PATH found '$found'"

# The desktop starts the installed program from its menu entry and opens a notebook file with it,
# with a PATH that does not hold ~/.local/bin. gio answers for GNOME, as on a Debian desktop.
desktop=(env -i HOME="$home" PATH="$fresh_path" XDG_CURRENT_DESKTOP=GNOME QT_QPA_PLATFORM=offscreen)
check_launch "gio launch of the menu entry" "$program" "${desktop[@]}" gio launch "$entry"
found=$("${desktop[@]}" xdg-mime query default $type)
[ "$found" = fi.norvelo.Vihkura.desktop ] || fail "$type opens with '$found'"
printf 'abc\r\nDKSLJDSWNELDNEOOOIF\r\n' >"$work/muistio.vhk"
check_launch "gio open of a .vhk file" "$program" "${desktop[@]}" gio open "$work/muistio.vhk"

# The uninstall removes every file the install wrote; only the caches of the two updates stay.
manifest=$checkout/build-run/install_manifest.txt
[ -s "$manifest" ] || fail "the install left no $manifest"
as_new_user bash -euo pipefail -c "$uninstall_steps" || fail "the README's uninstall step failed"
if [ -s "$manifest" ]; then
    while IFS= read -r file; do
        [ ! -e "$file" ] || fail "the uninstall left $file"
    done <"$manifest"
fi

echo "installed as the README says: $(wc -l <"$manifest") files, all removed again; failures: $failures"
[ $failures -eq 0 ]
