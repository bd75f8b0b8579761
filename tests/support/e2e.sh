# What the end-to-end scripts that drive the real program share, sourced with `.`: a work folder
# and the processes started into `pids`, both gone when the script ends; a failure that shows the
# program's log; keys, the focus and dialogs through xdotool; and what the editor shows, read
# through the clipboard.
# Needs xdotool and xclip; sources waits.sh.

. "$(dirname "${BASH_SOURCE[0]}")/waits.sh"

work=$(mktemp -d)
# The user's data folder, where the program keeps its recovery copy, is the script's own too.
export XDG_DATA_HOME=$work/data
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The program writes its output to $work/program.log.
fail() {
    echo "FAIL: $*"
    [ -s "$work/program.log" ] && sed 's/^/    program: /' "$work/program.log"
    exit 1
}

# focus WINDOW NAME: activates WINDOW and waits until it has the keyboard; NAME says which window
# in the failure.
focus() {
    xdotool windowactivate "$1" 2>/dev/null || true
    wait_until 10 has_focus "$1" || fail "$2 did not get the keyboard focus within 10 s"
}

# The X server hands the keys to the program in order, so no pause is needed between them; what
# they lead to is waited for where it matters.
key() {
    xdotool key --clearmodifiers "$@"
}

# start_settled_program [NAME=VALUE]...: starts the program copied to $work/program, with the
# environment given, its output in $work/program.log; sets `program` (the process) and `window`
# (its main window), and returns once the program waits for events: a start has then asked its
# question, if it has one.
program=
window=
start_settled_program() {
    (cd "$work/program" && exec env QT_QPA_PLATFORM=xcb "$@" ./vihkura >>"$work/program.log" 2>&1) &
    program=$!
    pids+=("$program")
    window=$(await_window 20 --name '^Norvelo Vihkura 99$') ||
        fail "the main window did not appear within 20 s"
    wait_until 30 settled "$program" || fail "the program did not settle within 30 s of its window"
}

# Waits for a dialog or window titled $1 (a pattern) and gives it the focus.
# A search of the windows fails (BadWindow) when a window it looks at goes away meanwhile, so it
# is asked again until it finds one.
wait_for_dialog() {
    local dialog=
    wait_until 20 shown_window "$1" || fail "no dialog '$1' appeared within 20 s"
    focus "$dialog" "the dialog '$1'"
}

# shown_window PATTERN: whether a window titled PATTERN is shown; sets `dialog` to it.
shown_window() {
    local shown
    window_shown --name "$1" && dialog=$shown
}

hex() {
    od -An -tx1 | tr -d ' \n'
}

# What the editor shows, as the Copy command puts it on the clipboard, in hexadecimal; nothing
# while the clipboard has no owner.
editor_text() {
    key ctrl+a ctrl+c
    { xclip -o -selection clipboard 2>/dev/null || true; } | hex
}

# check_editor TEXT [WHEN]: whether the editor shows exactly TEXT: a page reads back as it was
# written, not a line end more. The copy reaches the clipboard once the program has handled the
# keys, so it is asked again until it holds the page or 10 s have passed; WHEN says at which step
# in the failure.
check_editor() {
    local expected shown started=$SECONDS
    expected=$(printf '%s' "$1" | hex)
    until shown=$(editor_text) && [ "$shown" = "$expected" ]; do
        [ $((SECONDS - started)) -lt 10 ] ||
            fail "${2:+$2: }the editor shows the bytes '$shown' in place of '$1' after 10 s"
        sleep 0.2
    done
}
