#!/usr/bin/env bash
# Where the Find window opens, on the real program under Xvfb with a window manager (openbox):
# beside the main window, where the screen has room, never over the page; and after the user
# moved it, where the user put it, for the rest of the run. The notice that the recovery copy
# cannot be written opens beside the main window as well, clear of the Find window.
# Usage: tests/support/xsession --require xdotool --require xclip --require xprop
#            --require xwininfo -- findplace.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1
. "$(dirname "$0")/../support/e2e.sh"

# geometry WINDOW: sets X, Y, WIDTH and HEIGHT to the window's place on the screen, inside its
# frame. (xdotool's getwindowgeometry adds the frame's offset once more.)
geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
    [ -n "$X" ] && [ -n "$Y" ] && [ -n "$WIDTH" ] && [ -n "$HEIGHT" ]
}

find_window=
find_shown() {
    find_window=$(xdotool search --onlyvisible --name '^Etsi$' 2>/dev/null | head -n1) &&
        [ -n "$find_window" ] && has_focus "$find_window"
}

find_closed() {
    [ -z "$(xdotool search --onlyvisible --name '^Etsi$' 2>/dev/null)" ] && has_focus "$window"
}

# frame WINDOW: sets `frame` to the left, top, right and bottom edges (the last two past the end)
# of the window with the frame the window manager put around it.
frame() {
    local extents
    geometry "$1" || return 1
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r left right top bottom <<<"$extents"
    frame=($((X - left)) $((Y - top)) $((X + WIDTH + right)) $((Y + HEIGHT + bottom)))
}

gone() {
    ! running "$1"
}

# at WINDOW X Y: whether the window system has the window at X, Y.
at() {
    geometry "$1" && [ "$X $Y" = "$2 $3" ]
}

# find_beside SIDE: Ctrl+F opens the Find window, whose frame lies on the SIDE (below, right) of
# the main window's frame and on the 1024 x 768 screen.
find_beside() {
    local main beside
    focus "$window" "the main window"
    wait_until 10 frame "$window" || fail "the window manager gave the main window no frame within 10 s"
    main=("${frame[@]}")
    key ctrl+f
    wait_until 20 find_shown || fail "Ctrl+F opened no Find window within 20 s"
    wait_until 10 frame "$find_window" ||
        fail "the window manager gave the Find window no frame within 10 s"
    echo "main window ${main[*]}, Find window ${frame[*]} (left top right bottom, frames included)"
    case $1 in
    below) beside=$((frame[1] >= main[3])) ;;
    right) beside=$((frame[0] >= main[2])) ;;
    esac
    [ "$beside" -eq 1 ] || fail "the Find window did not open $1 the main window"
    [ $((frame[0] >= 0 && frame[1] >= 0 && frame[2] <= 1024 && frame[3] <= 768)) -eq 1 ] ||
        fail "the Find window reaches off the screen"
}

mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
start_settled_program
find_beside below
find_frame=("${frame[@]}")

# The notice that the recovery copy cannot be written opens beside the main window too, clear of
# the page and of the Find window below it, and the keys stay with the page.
rm -rf "$work/data/Vihkura 99"
mkdir -p "$work/data"
printf 'no folder' >"$work/data/Vihkura 99"
focus "$window" "the main window"
xdotool type --delay 20 "typed"
notice=
notice_shown() {
    notice=$(xdotool search --onlyvisible --name '^Vihkura 99$' 2>/dev/null | head -n1) &&
        [ -n "$notice" ] && frame "$notice"
}
wait_until 20 notice_shown || fail "no notice of the copy not kept appeared within 20 s of typing"
wait_until 10 frame "$window" || fail "the main window lost its frame"
main=("${frame[@]}")
frame "$notice" || fail "the notice lost its frame"
echo "main window ${main[*]}, Find window ${find_frame[*]}, notice ${frame[*]}"
# apart A B: whether the rectangles (left top right bottom) A and B do not overlap.
apart() {
    local -n a=$1 b=$2
    [ $((a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1])) -eq 1 ]
}
apart frame main || fail "the notice covers the main window"
apart frame find_frame || fail "the notice covers the Find window"
[ $((frame[0] >= 0 && frame[1] >= 0 && frame[2] <= 1024 && frame[3] <= 768)) -eq 1 ] ||
    fail "the notice reaches off the screen"
has_focus "$window" || fail "the notice took the keyboard from the main window"
focus "$find_window" "the Find window"

# Moved by the user, closed with Escape and opened again: it is where the user put it.
opened=("$X" "$Y")
moved_away() {
    geometry "$find_window" && [ "$X $Y" != "${opened[*]}" ]
}
xdotool windowmove "$find_window" 600 100
wait_until 10 moved_away || fail "the Find window did not move from ${opened[*]} within 10 s"
moved=("$X" "$Y")
key Escape
wait_until 10 find_closed || fail "the Find window did not close on Escape within 10 s"
key ctrl+f
wait_until 20 find_shown || fail "Ctrl+F opened the Find window no more within 20 s"
wait_until 10 at "$find_window" "${moved[@]}" ||
    fail "the Find window opened again at $X,$Y, not at ${moved[0]},${moved[1]} where it was moved"

# A main window at the foot of the screen leaves no room below: the Find window opens to its right.
kill "$program"
wait_until 10 gone "$program" || fail "the program did not end within 10 s of SIGTERM"
# No copy was kept of what was typed, so the next start asks nothing.
rm -f "$work/data/Vihkura 99"
start_settled_program
at_the_foot() {
    geometry "$window" && [ "$Y" -ge 540 ]
}
xdotool windowmove "$window" 0 600
wait_until 10 at_the_foot || fail "the main window did not move to the screen's foot within 10 s"
find_beside right
echo "findplace: the Find window opened below the main window, or to its right at the screen's" \
    "foot, and kept the place it was moved to; the notice opened clear of both"
