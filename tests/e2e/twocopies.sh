#!/usr/bin/env bash
# Two copies of the real program on one program folder, under Xvfb with xdotool: a folder stands
# where the folder's lock should be, and each copy has a runtime folder of its own (as on two
# machines that share one home), so neither reaches the other and both run. Each says that its
# unsaved changes are kept separately, each keeps a copy of its own, and both are killed; the next
# start offers both copies, one after the other, and neither holds what the other one typed.
# Usage: tests/support/xsession --require xdotool --require xclip -- twocopies.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1
. "$(dirname "$0")/../support/e2e.sh"

mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
unsaved="$work/data/Vihkura 99/unsaved"
mkdir "$work/program/vihkura.lock"

# start_copy NAME: starts a copy with a runtime folder of its own and its output in
# $work/NAME.log; sets `program` to it.
declare -A logs
start_copy() {
    mkdir -m 0700 "$work/run-$1"
    (cd "$work/program" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run-$1" \
        ./vihkura >>"$work/$1.log" 2>&1) &
    program=$!
    pids+=("$program")
    logs[$program]=$work/$1.log
}

# fail_copy PID WHAT: fails saying that process PID did not do WHAT within 60 s or before it
# ended, and what it wrote.
fail_copy() {
    local when="within 60 s"
    running "$1" || when="before it ended"
    fail "process $1 $2 $when; it wrote: '$(cat "${logs[$1]}" 2>/dev/null)'"
}

# shown_or_ended PID PATTERN: whether process PID shows a window titled PATTERN (setting `shown`
# to it) or has ended, which nothing more can come of.
shown_or_ended() {
    shown_by "$1" "$2" || ! running "$1"
}

# shown_by PID PATTERN: whether process PID shows a window titled PATTERN; sets `shown` to it.
shown_by() {
    shown=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1) &&
        [ -n "$shown" ]
}

# answer PID KEY...: waits for the message or question of process PID, focuses it and presses KEY.
answer() {
    local pid=$1
    shift
    wait_until 60 shown_or_ended "$pid" '^Vihkura 99$' && running "$pid" ||
        fail_copy "$pid" "showed no message"
    focus "$shown" "the message of process $pid"
    key "$@"
}

# main_window PID: waits for the main window of process PID and sets `window` to it.
main_window() {
    wait_until 60 shown_or_ended "$1" '^Norvelo Vihkura 99$' && running "$1" ||
        fail_copy "$1" "showed no main window"
    window=$shown
    wait_until 30 settled "$1" || fail "process $1 did not settle within 30 s of its window"
}

records() {
    find "$unsaved" -name record.json 2>/dev/null | wc -l
}

two_records() {
    [ "$(records)" -eq 2 ]
}

# Both copies start, each told that the lock cannot be used and its changes are kept separately.
start_copy first
first=$program
answer "$first" Return
main_window "$first"
first_window=$window
start_copy second
second=$program
answer "$second" Return
main_window "$second"
second_window=$window
for log in first second; do
    grep -q 'kept separately\|erillään' "$work/$log.log" ||
        fail "the $log copy did not say that its unsaved changes are kept separately: $(cat "$work/$log.log")"
done

# Each types on the first page, taking turns, as two users would.
for round in 1 2 3; do
    focus "$first_window" "the first copy's window"
    xdotool type --delay 20 "eka $round "
    focus "$second_window" "the second copy's window"
    xdotool type --delay 20 "toka $round "
done
wait_until 10 settled "$first" || fail "the first copy did not settle within 10 s of its keys"
wait_until 10 settled "$second" || fail "the second copy did not settle within 10 s of its keys"
wait_until 10 two_records || fail "the two copies did not keep two copies within 10 s: $(find "$unsaved" -type f)"
kill -KILL "$first" "$second"
wait "$first" 2>/dev/null || true
wait "$second" 2>/dev/null || true
echo "PASS: two copies on one folder each kept a copy of their own"

# The next start, with the lock usable again, offers both. The first restored notebook is saved
# before the second one replaces it; the save question comes for it, then the save dialog.
rmdir "$work/program/vihkura.lock"
start_copy third
third=$program
answer "$third" Return
answer "$third" Return
answer "$third" Return
wait_until 20 shown_by "$third" 'Tallenna|Save' || fail "no save dialog appeared within 20 s"
focus "$shown" "the save dialog"
xdotool type --delay 20 "$work/saved.vhk"
key Return
wait_until 20 test -s "$work/saved.vhk" || fail "the first restored notebook was not saved within 20 s"
main_window "$third"
focus "$window" "the third copy's window"

# Whichever copy came first is in the file, the other one in the editor, and neither in both.
saved_text=$(tr -d '\r' <"$work/saved.vhk" | head -n1)
case "$saved_text" in
"eka 1 eka 2 eka 3 ") other="toka 1 toka 2 toka 3 " ;;
"toka 1 toka 2 toka 3 ") other="eka 1 eka 2 eka 3 " ;;
*) fail "the first restored notebook's first page reads '$saved_text'" ;;
esac
check_editor "$other" "the second restored notebook"
# Only the copy of the notebook now shown is left.
[ "$(records)" -eq 1 ] || fail "$(records) copies are left, not the one of the notebook shown"
echo "PASS: the next start offered both copies, one after the other, neither mixed with the other"
