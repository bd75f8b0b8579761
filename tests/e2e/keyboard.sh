#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool: a mouse click on the page selector turns the
# page and leaves the keyboard in the editor, so that what is typed next lands in the new page;
# the Menu key and Shift+F10 open the colour menu, whose access key opens the colour dialog;
# Ctrl+F opens the Find window, whose Return finds on another page, and F3 and Shift+F3 find on
# and back with it closed.
# Usage: tests/support/xsession --require xdotool --require xclip -- keyboard.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1
. "$(dirname "$0")/../support/e2e.sh"

# The program's windows other than the main window: the colour dialog once it is open.
other_window() {
    xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$window" | head -n1
}

dialog_open() {
    dialog=$(other_window) && [ -n "$dialog" ] && has_focus "$dialog"
}

dialog_closed() {
    [ -z "$(other_window)" ] && has_focus "$window"
}

mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
(cd "$work/program" && exec env QT_QPA_PLATFORM=xcb ./vihkura >"$work/program.log" 2>&1) &
program=$!
pids+=("$program")
window=$(await_window 20 --name '^Norvelo Vihkura 99$') ||
    fail "the main window did not appear within 20 s"
focus "$window" "the main window"

xdotool type --delay 20 "page one"
check_editor "page one" "typed on page 1"

# The right arrow of the page selector: the selector's right end lies at 4095 of the client
# area's 4530 twips, the window's bottom edge cuts through it, and a larger font grows it all in
# proportion; the window's width is the client area's.
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$((WIDTH * 1000 / 302))
xdotool mousemove --window "$window" $((WIDTH * 4095 / 4530 - 6 * scale / 1000)) \
    $((HEIGHT - 8 * scale / 1000)) click 1
# The page turned: the editor shows the empty page 2, and what is typed now goes into it.
check_editor "" "after a click on the selector's right arrow"
xdotool type --delay 20 "page two"
check_editor "page two" "typed after the click"

for opener in Menu shift+F10; do
    key "$opener"
    # T&ekstin väri...: the text colour command.
    key e
    wait_until 20 dialog_open || fail "$opener and E opened no colour dialog within 20 s"
    key Escape
    wait_until 10 dialog_closed || fail "the colour dialog did not close on Escape within 10 s"
    check_editor "page two" "after the colour dialog opened by $opener"
done
# From page 2 the search goes on past page 20 to page 1.
key ctrl+f
wait_until 20 dialog_open || fail "Ctrl+F opened no Find window within 20 s"
xdotool type --delay 20 "one"
key Return Escape
wait_until 10 dialog_closed || fail "the Find window did not close on Escape within 10 s"
check_editor "page one" "after finding a text of page 1 from page 2"
key ctrl+f
wait_until 20 dialog_open || fail "Ctrl+F opened the Find window no more within 20 s"
xdotool type --delay 20 "page"
key Escape
wait_until 10 dialog_closed || fail "the Find window did not close on Escape within 10 s"
key F3
check_editor "page two" "after F3 with the Find window closed"
key shift+F3
check_editor "page one" "after Shift+F3 with the Find window closed"
# Each page keeps its own undo through page turns: typed on page 1, away to page 2 and back, Ctrl+Z
# takes the typing back and Ctrl+Shift+Z puts it there again.
key ctrl+End
xdotool type --delay 20 " lisaa"
check_editor "page one lisaa" "typed at the end of page 1"
key F3
check_editor "page two" "after F3 to page 2"
key shift+F3
check_editor "page one lisaa" "after Shift+F3 back to page 1"
key ctrl+z
check_editor "page one" "after Ctrl+Z on page 1, turned away and back"
key ctrl+shift+z
check_editor "page one lisaa" "after Ctrl+Shift+Z on page 1"
echo "keyboard: a click on the selector left the focus in the editor; Menu and Shift+F10 opened the colour menu; Find found on other pages; undo lasted through page turns"
