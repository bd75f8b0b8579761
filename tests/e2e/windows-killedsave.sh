#!/usr/bin/env bash
# A save killed while it writes, under Wine: file_holder saves over a notebook through the core,
# with the program's data folder, and is killed half-way; its temporary file is left beside the
# notebook. The next start of the program from its zip removes it, and the notebook is as it was.
# Usage: tests/support/xsession --require xdotool --require wine --require wineboot
#            --require wineserver -- windows-killedsave.sh ZIP FILE_HOLDER
set -euo pipefail

zip=$1 holder_program=$2
. "$(dirname "$0")/../support/e2e.sh"
. "$(dirname "$0")/../support/wine-e2e.sh"

unpack_zip "$zip"
# file_holder finds the Qt it was built against beside it.
cp "$holder_program" "$folder/file_holder.exe"

marker=DKSLJDSWNELDNEOOOIF
{
    printf 'vanha\r\n%s\r\n' "$marker"
    for _ in $(seq 19); do printf '\r\n%s\r\n' "$marker"; done
} >"$folder/muistio.vhk"
cp "$folder/muistio.vhk" "$work/expected.vhk"

# The program's data folder, as the program finds it: Vihkura 99 in the user's roaming folder.
roaming=$(timeout 60 wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
[[ $roaming == ?:\\* ]] || fail "Wine named no roaming folder: '$roaming'"
data="$roaming\\Vihkura 99"

mkfifo "$work/holder-in"
(cd "$folder" && exec wine ./file_holder.exe save muistio.vhk "$data" <"$work/holder-in" \
    >"$work/holder-out" 2>&1) &
holder=$!
pids+=("$holder")
exec 3>"$work/holder-in"
holder_ready() {
    grep -q ready "$work/holder-out"
}
wait_until 60 holder_ready || fail "file_holder did not begin its save within 60 s"
left() {
    compgen -G "$folder/.vihkura-*.tmp" >/dev/null
}
left || fail "the save half-way left no temporary file beside the notebook"
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
exec 3>&-
left || fail "the killed save left no temporary file"
cmp -s "$work/expected.vhk" "$folder/muistio.vhk" || fail "the killed save changed the notebook"

start_in "$folder"
nothing_left() {
    ! left
}
wait_until 20 nothing_left ||
    fail "the next start left $(cd "$folder" && echo .vihkura-*.tmp) beside the notebook for 20 s"
cmp -s "$work/expected.vhk" "$folder/muistio.vhk" || fail "the next start changed the notebook"
notes=$(find "$WINEPREFIX/drive_c/users" -path '*saves-under-way/*' -type f)
[ -z "$notes" ] || fail "the next start left the notes $notes"
focus_main_window
key alt+t
key l
wait_for_end

echo "PASS: a save killed half-way under Wine left its temporary file, which the next start removed"
