#!/usr/bin/env bash
# The clipboard between the real program and another X client (xclip), under Xvfb: Copy and Cut
# give other programs the lines with LF line ends, as programs on this desk expect them; a paste
# of lines ended with LF or with CR LF both land in the page with the page's CR LF, as the saved
# file shows.
# Usage: tests/support/xsession --require xdotool --require xclip -- clipboard.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1
. "$(dirname "$0")/../support/e2e.sh"

# What the clipboard holds, in hexadecimal; nothing while it has no owner.
clipboard() {
    { xclip -o -selection clipboard 2>/dev/null || true; } | hex
}

# clipboard_holds TEXT: whether the clipboard holds exactly TEXT.
clipboard_holds() {
    [ "$(clipboard)" = "$(printf '%s' "$1" | hex)" ]
}

# offer TEXT: another program (xclip) owns the clipboard with TEXT, until the program takes it.
offer() {
    printf '%s' "$1" >"$work/offered"
    xclip -i -selection clipboard -quiet "$work/offered" >/dev/null 2>&1 &
    pids+=($!)
    wait_until 10 clipboard_holds "$1" || fail "xclip did not own the clipboard within 10 s"
}

mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
start_settled_program
focus "$window" "the main window"

xdotool type --delay 20 "eka"
key Return
xdotool type --delay 20 "toka"
key ctrl+a ctrl+c
wait_until 10 clipboard_holds $'eka\ntoka' ||
    fail "Copy put the bytes '$(clipboard)' on the clipboard in place of eka LF toka"
key ctrl+a ctrl+x
wait_until 10 clipboard_holds $'eka\ntoka' ||
    fail "Cut put the bytes '$(clipboard)' on the clipboard in place of eka LF toka"

offer $'yksi\r\nkaksi'
key ctrl+v
offer $'kolme\nneljä\n'
key ctrl+v
key ctrl+s
wait_for_dialog 'Tallenna|Save'
xdotool type --delay 20 "$work/liitetty.vhk"
key Return
wait_until 20 test -s "$work/liitetty.vhk" || fail "the notebook was not saved within 20 s"
# The first page, then the marker line that ends it.
expected=$(printf 'yksi\r\nkaksikolme\r\nnelj\xe4\r\n\r\nDKSLJDSWNELDNEOOOIF\r\n' | hex)
page=$(head -c $((${#expected} / 2)) "$work/liitetty.vhk" | hex)
[ "$page" = "$expected" ] ||
    fail "page 1 was saved as the bytes '$page', not with CR LF between its pasted lines"
echo "clipboard: Copy and Cut gave LF line ends; pastes with LF and CR LF were saved with CR LF"
