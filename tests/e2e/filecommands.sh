#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool as a user would: type on two pages, save
# through the real save dialog, check the file byte for byte, exit, start again, open the file
# and read back what the editor shows through the clipboard; then close the window with the
# notebook modified and answer the question.
# Usage: tests/support/xsession --require xdotool --require xclip --require xprop --
#            filecommands.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1
# The program is ready for keys once its window has the focus.
. "$(dirname "$0")/../support/e2e.sh"

# The program keeps its files beside itself when its folder is writable.
mkdir "$work/program"
cp "$binary" "$work/program/vihkura"

program=
start_program() {
    (cd "$work/program" && exec env QT_QPA_PLATFORM=xcb ./vihkura >>"$work/program.log" 2>&1) &
    program=$!
    pids+=("$program")
    window=$(await_window 20 --name '^Norvelo Vihkura 99$') ||
        fail "the main window did not appear within 20 s"
    focus "$window" "the main window"
}

program_ended() {
    ! kill -0 "$program" 2>/dev/null
}

wait_for_end() {
    wait_until 10 program_ended || fail "the program did not end within 10 s"
}

# Once a dialog has closed, the focus is back on the main window.
wait_for_dialog_closed() {
    wait_until 10 has_focus "$window" ||
        fail "the main window did not get the focus back from the dialog within 10 s"
}

type_text() {
    xdotool type --delay 20 "$1"
}

# Tab leads from the editor to the page selector, an arrow key turns the page, Tab leads back.
next_page() {
    key Tab Right Tab
}

notebook="$work/muistio.vhk"
marker=DKSLJDSWNELDNEOOOIF

# Run 1: type on pages 1 and 2, save through the dialog, exit from the menu.
start_program
# The window carries the program's icon at every size the program has.
icons=$(xprop -id "$window" _NET_WM_ICON | grep -oE 'Icon \([0-9]+ x [0-9]+\)' | sort -u | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) " ] ||
    fail "the main window's icons are '$icons'"
type_text "abc"
key Return
type_text "def"
next_page
type_text "page two"
key ctrl+s
wait_for_dialog 'Tallenna|Save'
type_text "$notebook"
key Return
# The file appears whole: it is written beside its place and then renamed.
wait_until 20 test -s "$notebook" || fail "the notebook was not saved within 20 s"

{
    printf 'abc\r\ndef\r\n%s\r\n' "$marker"
    printf 'page two\r\n%s\r\n' "$marker"
    for _ in $(seq 18); do printf '\r\n%s\r\n' "$marker"; done
} >"$work/expected.vhk"
cmp "$work/expected.vhk" "$notebook" || fail "the saved notebook differs from what was typed"

key alt+t
key l
wait_for_end
[ -f "$work/program/asetus.ini" ] || fail "Exit did not write asetus.ini"
[ ! -e "$work/program/Nimetön.vhk" ] || fail "a saved notebook was written to the untitled file"

# Run 2: open the file, read both pages back from the editor.
start_program
key ctrl+o
wait_for_dialog 'Avaa|Open'
type_text "$notebook"
key Return
wait_for_dialog_closed
check_editor $'abc\ndef'
next_page
check_editor 'page two'

# Opening marked the notebook modified, so closing the window asks. Escape leaves the question
# waiting for Yes or No; No (Alt+E, "Ei") answers it.
rm "$work/program/asetus.ini"
key alt+F4
wait_for_dialog '^Vihkura 99$'
key Escape
# A second is long enough for the question to close and the program to end, as No makes it.
sleep 1
await_window 5 --name '^Vihkura 99$' >/dev/null ||
    fail "Escape answered the save question: it was gone 1 s later"
key alt+e
wait_for_end
[ -f "$work/program/asetus.ini" ] || fail "closing did not write asetus.ini"
cmp "$work/expected.vhk" "$notebook" || fail "answering No changed the notebook"

echo "PASS: typed, saved, exited, opened and read back, closed with the question"
