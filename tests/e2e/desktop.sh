#!/usr/bin/env bash
# The program as a desktop starts it, for real under Xvfb: --help, --version and a start without
# a display answer on the terminal; a notebook given on the command line opens at start-up; a
# second start on the same program folder gives its file to the running window and ends; a file
# dragged from another program and dropped on the editor opens; and, installed into a prefix,
# xdg-open opens a .vhk file in the program, which runs beside the first copy because its program
# folder is another.
# Usage: tests/support/xsession --require xdotool --require xclip --require xprop --require xdg-open
#            --require gio --require update-mime-database --require update-desktop-database --
#            desktop.sh PATH-TO-VIHKURA PATH-TO-DRAGSOURCE BUILD_DIR
set -euo pipefail

binary=$1
dragsource=$2
build=$3
. "$(dirname "$0")/../support/e2e.sh"

# Several programs run here, each with a log of its own: a failure shows them all.
fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
    done
    exit 1
}

export QT_QPA_PLATFORM=xcb
title='^Norvelo Vihkura 99$'
marker=DKSLJDSWNELDNEOOOIF

# A notebook whose first page holds $2 and whose other pages are empty.
write_notebook() {
    {
        printf '%s\r\n%s\r\n' "$2" "$marker"
        for _ in $(seq 19); do printf '\r\n%s\r\n' "$marker"; done
    } >"$1"
}

# The program keeps its files beside itself when its folder is writable; it is started from
# another folder, so that relative paths are taken from where it was started.
mkdir "$work/program" "$work/here" "$work/there"
cp "$binary" "$work/program/vihkura"
program=$work/program/vihkura
write_notebook "$work/here/first.vhk" "first page"
cp "$work/here/first.vhk" "$work/first.expected"
write_notebook "$work/there/second.vhk" "second page"
write_notebook "$work/third.vhk" "third page"
write_notebook "$work/fourth.vhk" "fourth page"

# Waits up to 20 s for a visible window of process $1 titled as the main window, sets window.
wait_for_window() {
    window=$(await_window 20 --pid "$1" --name "$title") ||
        fail "process $1 showed no main window within 20 s"
}

# Waits up to 10 s for process $1 to end and sets status to its exit status.
wait_for_end() {
    local started=$SECONDS
    while kill -0 "$1" 2>/dev/null; do
        [ $((SECONDS - started)) -lt 10 ] || fail "process $1 did not end within 10 s"
        sleep 0.1
    done
    status=0
    wait "$1" || status=$?
}

# Waits for a modal dialog titled $1 and gives it the focus.
wait_for_dialog() {
    local dialog
    dialog=$(await_window 20 --name "$1") || fail "no dialog '$1' appeared within 20 s"
    focus "$dialog" "the dialog '$1'"
}

# Whether the editor of window $1 shows exactly $2.
check_window() {
    focus "$1" "window $1"
    check_editor "$2"
}

main_windows() {
    xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l
}

# 1. Without a display: --help and --version answer and end; a start says why it cannot run.
nodisplay() {
    (cd "$work/here" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@") \
        >"$work/out" 2>"$work/err"
}
status=0
nodisplay --help || status=$?
[ $status -eq 0 ] || fail "--help without a display ended with $status: $(cat "$work/err")"
[ "$(head -n1 "$work/out")" = "Usage: vihkura [options] [file]" ] ||
    fail "--help printed '$(head -n1 "$work/out")'"
grep -q -- '--version' "$work/out" || fail "--help does not name --version"
status=0
nodisplay --version || status=$?
[ $status -eq 0 ] || fail "--version without a display ended with $status"
[ "$(cat "$work/out")" = "Vihkura 99 1.0.0" ] || fail "--version printed '$(cat "$work/out")'"
status=0
nodisplay first.vhk || status=$?
[ $status -eq 1 ] || fail "a start without a display ended with $status, not 1"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "a start without a display said: $(cat "$work/err")"
grep -q '^vihkura: no display' "$work/err" || fail "a start without a display said: $(cat "$work/err")"
[ -z "$(ls "$work/program" | grep -vx vihkura)" ] ||
    fail "a start without a display left files: $(ls "$work/program")"

# 2. An unknown option, or two files, is a usage error, told before any window shows.
for wrong in --bogus "first.vhk second.vhk"; do
    status=0
    # shellcheck disable=SC2086 # the two files are two arguments
    (cd "$work/here" && exec "$program" $wrong) >"$work/out" 2>"$work/err" || status=$?
    [ $status -eq 2 ] || fail "'vihkura $wrong' ended with $status, not 2"
    grep -q '^Usage: vihkura' "$work/err" || fail "'vihkura $wrong' printed no usage"
done

# 3. A file named on the command line, relative to where the program starts, opens at start-up;
# Qt's own options are taken as they are in every Qt program.
(cd "$work/here" && exec "$program" -style fusion first.vhk) >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for_window "$first"
main=$window
check_window "$main" "first page"
# A dock ties the window to the desktop entry through its class.
class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\1/p')
[ "$class" = vihkura ] || fail "the window's WM_CLASS is '$(xprop -id "$main" WM_CLASS)'"

# 4. A second start on the same folder hands its file over and ends; the first copy asks about
# its notebook (opening marks it changed), then opens the file. One window, nothing written.
(cd "$work/there" && exec "$program" second.vhk) >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
wait_for_end "$second"
[ $status -eq 0 ] || fail "the second start ended with $status"
wait_for_dialog '^Vihkura 99$'
key alt+e
check_window "$main" "second page"
[ "$(main_windows)" -eq 1 ] || fail "$(main_windows) main windows are shown, not one"
[ ! -e "$work/program/Nimetön.vhk" ] || fail "answering No wrote the untitled notebook"
cmp -s "$work/first.expected" "$work/here/first.vhk" || fail "first.vhk was written"

# A second start without a file brings the running window to the front.
"$dragsource" "$work/third.vhk" >"$work/drag.out" 2>"$work/drag.log" &
drag=$!
pids+=("$drag")
source=$(await_window 20 --pid "$drag" --name '^dragsource$') ||
    fail "the drag source showed no window within 20 s"
focus "$source" "the drag source"
"$program" >>"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
wait_for_end "$second"
[ $status -eq 0 ] || fail "the second start without a file ended with $status"
started=$SECONDS
until [ "$(xdotool getactivewindow)" = "$main" ]; do
    [ $((SECONDS - started)) -lt 10 ] || fail "the running window did not come to the front"
    sleep 0.2
done

# 5. A file dragged from the other program and dropped on the editor opens, after the question.
eval "$(xdotool getwindowgeometry --shell "$main")"
target_x=$((X + WIDTH / 2))
target_y=$((Y + HEIGHT / 2))
xdotool mousemove --window "$source" 60 60
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((60 + (target_x - 60) * step / 8)) $((60 + (target_y - 60) * step / 8))
done
# The button may go up once the drag has reached the editor: both programs wait for events, so
# each has answered the other's every message over it.
wait_until 10 settled "$drag" && wait_until 10 settled "$first" ||
    fail "the drag source and the program did not settle within 10 s of the drag over the editor"
xdotool mouseup 1
started=$SECONDS
until [ -s "$work/drag.out" ]; do
    [ $((SECONDS - started)) -lt 10 ] || fail "the drag did not end within 10 s of the button going up"
    sleep 0.1
done
[ "$(cat "$work/drag.out")" = dropped ] || fail "the drop was '$(cat "$work/drag.out")', not taken"
wait_for_dialog '^Vihkura 99$'
key alt+e
check_window "$main" "third page"

# 6. Installed into a prefix: xdg-open, as a file manager's double click, finds the notebook's
# type and the program's entry and opens the file in a copy of its own, whose folder is the
# user's data folder.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
mkdir -p "$work/home/data" "$work/home/config" "$work/xdg"
(export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config \
    XDG_CONFIG_DIRS=$work/xdg XDG_DATA_DIRS=$prefix/share:/usr/share XDG_CURRENT_DESKTOP=GNOME \
    PATH=$prefix/bin:$PATH
    exec xdg-open "$work/fourth.vhk") >"$work/xdg-open.log" 2>&1 ||
    fail "xdg-open failed"
started=$SECONDS
opened=
until [ -n "$opened" ]; do
    for candidate in $(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
        [ "$candidate" != "$main" ] && opened=$candidate
    done
    [ -n "$opened" ] && break
    [ $((SECONDS - started)) -lt 20 ] || fail "xdg-open showed no window of the program within 20 s"
    sleep 0.2
done
pids+=("$(xdotool getwindowpid "$opened")")
[ "$(readlink -f "/proc/$(xdotool getwindowpid "$opened")/exe")" = "$(readlink -f "$prefix/bin/vihkura")" ] ||
    fail "xdg-open started another program than the installed one"
check_window "$opened" "fourth page"
[ -e "$work/home/data/Vihkura 99/vihkura.lock" ] || fail "the installed copy holds no lock in its folder"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

echo "PASS: --help, --version, no display, usage; command line, second start, drop and xdg-open"
