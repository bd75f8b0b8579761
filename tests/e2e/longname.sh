#!/usr/bin/env bash
# A file name of 300 characters in a message, on the real program under Xvfb with a window
# manager: the program is started on a notebook of that name that is not there, and the message
# that says so wraps the name inside a box that fits the 1024-pixel-wide screen, frame and all.
# Usage: tests/support/xsession --require xdotool --require xprop --require xwininfo --
#            longname.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1
. "$(dirname "$0")/../support/e2e.sh"

mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
name=$work/$(printf 'a%.0s' $(seq 150))/$(printf 'b%.0s' $(seq 130))-muistiinpanot.vhk
(cd "$work/program" && exec env QT_QPA_PLATFORM=xcb ./vihkura "$name" >>"$work/program.log" 2>&1) &
program=$!
pids+=("$program")
wait_until 20 shown_window '^Vihkura 99$' || fail "no message about the missing file appeared within 20 s"
box=$dialog

# The box with the frame the window manager put around it, once it has one.
framed() {
    local info extents left right top bottom
    info=$(xwininfo -id "$box" 2>/dev/null) || return 1
    extents=$(xprop -id "$box" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r left right top bottom <<<"$extents"
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    width=$(sed -n 's/^ *Width: *//p' <<<"$info")
    frame_left=$((x - left))
    frame_right=$((x + width + right))
}
wait_until 10 framed || fail "the window manager gave the message no frame within 10 s"
echo "the message box spans $frame_left to $frame_right of 1024 pixels"
[ $((frame_left >= 0 && frame_right <= 1024)) -eq 1 ] ||
    fail "the message box reaches off the 1024-pixel-wide screen ($frame_left to $frame_right)"
echo "longname: the message with a 300-character name fits the screen"
