#!/usr/bin/env bash
# What the program keeps of the user's, for real under Xvfb: a lock file that no copy holds is
# taken over without a word, one that cannot be used is told in a message box and the program
# starts all the same; a second start that gives up on a copy that does not answer says so in a
# message box; a file whose name is not valid UTF-8 opens from the command line; and the recovery
# copy made while typing under umask 000 is the user's alone.
# Usage: tests/support/xsession --require xdotool --require xclip -- userstate.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1
. "$(dirname "$0")/../support/e2e.sh"

export QT_QPA_PLATFORM=xcb
title='Norvelo Vihkura 99'
message='Vihkura 99'
marker=DKSLJDSWNELDNEOOOIF

# A copy of the program in a folder of its own keeps its lock there.
mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
program=$work/program/vihkura
lock=$work/program/vihkura.lock

# A notebook whose first page holds $2 and whose other pages are empty.
write_notebook() {
    {
        printf '%s\r\n%s\r\n' "$2" "$marker"
        for _ in $(seq 19); do printf '\r\n%s\r\n' "$marker"; done
    } >"$1"
}

# The visible window of process $1 titled exactly $2, if any. (xdotool's pattern finds the main
# window for the message box's title too.)
window_titled() {
    local candidate
    for candidate in $(xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null); do
        [ "$(xdotool getwindowname "$candidate")" = "$2" ] && echo "$candidate" && return 0
    done
    return 1
}

# Waits up to 20 s for a visible window of process $1 titled exactly $2, sets window.
wait_for() {
    wait_until 20 window_titled "$1" "$2" >/dev/null ||
        fail "process $1 showed no window '$2' within 20 s"
    window=$(window_titled "$1" "$2")
}

# Starts the program with the arguments given, its output in program.log; sets started.
start() {
    "$program" "$@" >"$work/program.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# Ends process $1 and waits for it.
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# 1. A lock file that no copy holds, whatever it holds, is taken over: the window shows at once,
# with no message.
printf 'not a lock\001' >"$lock"
start
first=$started
wait_for "$first" "$title"
! window_titled "$first" "$message" >/dev/null || fail "a lock that no copy holds was told about"
stop "$first"
[ ! -e "$lock" ] || fail "the lock taken over stayed after the end"

# 2. A folder in the lock file's place cannot be taken over: the program says so, naming the
# file, and starts when the message is answered.
mkdir "$lock"
start
first=$started
wait_for "$first" "$message"
focus "$window" "the message about the lock file"
grep -qF "$lock" "$work/program.log" || fail "the message named no lock file"
key Return
wait_for "$first" "$title"
stop "$first"
rmdir "$lock"

# 3. A copy that holds the lock but does not answer (here stopped): a second start waits for it,
# then says so on screen and ends with 1, rather than run beside it.
start
first=$started
wait_for "$first" "$title"
kill -STOP "$first"
write_notebook "$work/handed.vhk" "handed"
start "$work/handed.vhk"
second=$started
wait_for "$second" "$message"
focus "$window" "the message about the copy that does not answer"
key Return
wait_until 10 eval '! running '"$second" || fail "the second start did not end after its message"
status=0
wait "$second" || status=$?
[ $status -eq 1 ] || fail "the second start that gave up ended with $status, not 1"
kill -CONT "$first"
stop "$first"

# 4. A file whose name is not valid UTF-8 (the bytes \xff\xfe) opens from the command line.
odd=$work/$'vihko\xff\xfe.vhk'
write_notebook "$odd" "odd name"
start "$odd"
first=$started
wait_for "$first" "$title"
focus "$window" "the main window"
check_editor "odd name" "a file whose name is not UTF-8"
stop "$first"

# 5. Typed under umask 000, the recovery copy, its record and their folders are the user's
# alone.
rm -rf "$XDG_DATA_HOME"
previous=$(umask)
umask 000
start
umask "$previous"
first=$started
wait_for "$first" "$title"
focus "$window" "the main window"
key k e p t
records() {
    [ -n "$(find "$XDG_DATA_HOME" -name record.json 2>/dev/null)" ]
}
wait_until 20 records || fail "no recovery record within 20 s of typing"
loose=$(find "$XDG_DATA_HOME" \( -type f ! -perm 0600 \) -o \( -type d ! -perm 0700 \))
[ -z "$loose" ] || fail "not the user's alone: $(stat -c '%a %n' $loose)"
kill -KILL "$first"

echo "PASS: lock taken over, unusable lock told, copy that does not answer told, odd name, modes"
