#!/usr/bin/env bash
# Two starts of the Windows program at the same moment, under Wine on Xvfb, as when two notebook
# files are opened together in a fresh Wine prefix, where a start is slow: one copy owns the
# folder and shows its window, the other waits for it to be up, hands its file over and ends;
# one window, no warning about the lock, and the file handed over is the one open at the end.
# Usage: tests/support/xsession --require xdotool --require wine --require wineboot
#            --require wineserver -- windows-starts.sh ZIP
set -euo pipefail

zip=$1
. "$(dirname "$0")/../support/e2e.sh"
. "$(dirname "$0")/../support/wine-e2e.sh"

unpack_zip "$zip"

marker=DKSLJDSWNELDNEOOOIF
# notebook NAME TEXT: a notebook file in the program's folder whose first page is TEXT.
notebook() {
    {
        printf '%s\r\n%s\r\n' "$2" "$marker"
        for _ in $(seq 19); do printf '\r\n%s\r\n' "$marker"; done
    } >"$folder/$1"
}
notebook eka.vhk ensimmainen
notebook toka.vhk toinen

(cd "$folder" && exec wine ./vihkura.exe eka.vhk >>"$work/program.log" 2>&1) &
first=$!
(cd "$folder" && exec wine ./vihkura.exe toka.vhk >>"$work/program.log" 2>&1) &
second=$!
pids+=("$first" "$second")

ended() {
    ! kill -0 "$1" 2>/dev/null
}
one_ended() {
    ended "$first" || ended "$second"
}
wait_until 120 one_ended || fail "neither start handed over and ended within 120 s"
if ended "$first"; then
    handed=eka.vhk gave=$first owner=$second
else
    handed=toka.vhk gave=$second owner=$first
fi
status=0
wait "$gave" || status=$?
[ "$status" = 0 ] || fail "the start that handed over ended with status $status"
ended "$owner" && fail "the copy that owns the folder ended too"

wait_until 60 find_window '^Norvelo Vihkura 99$' || fail "the main window did not appear within 60 s"
window=$found
windows() {
    xdotool search --onlyvisible --name '^Norvelo Vihkura 99$' 2>/dev/null | wc -l
}
# A second window would be up by now; it is looked for over 5 s more.
for _ in $(seq 10); do
    [ "$(windows)" = 1 ] || fail "$(windows) main windows are shown, not one"
    sleep 0.5
done
grep -q 'lukkotiedosto\|lock file' "$work/program.log" &&
    fail "a start warned about the lock"

# A notebook just opened counts as changed, as it always has, so the copy that owns the folder
# may ask whether to save the one it opened before it opens the one handed over; No here.
if wait_until 10 find_window '^Vihkura 99$'; then
    focus_titled '^Vihkura 99$' "the save question"
    key Tab Return
fi
# The file handed over is the one open: what is typed is saved into it.
focus_main_window
xdotool type --delay 50 'lisatty '
key ctrl+s
saved() {
    head -c 8 "$folder/$handed" | grep -q '^lisatty '
}
wait_until 20 saved ||
    fail "Ctrl+S did not save into $handed, the file handed over, within 20 s; it begins" \
        "$(head -c 24 "$folder/$handed" | hex)"
focus_main_window
key alt+t
key l
program=$owner
wait_for_end

echo "PASS: two starts at once under Wine made one window, and the later start's file was handed over"
