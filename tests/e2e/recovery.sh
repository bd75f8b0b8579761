#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool: typing that SIGTERM, SIGHUP or SIGINT ends,
# or the end of the session that a session manager announces, comes back at the next start when
# its question is answered Yes, and goes when the notebook is saved or the program exits
# normally; a kill leaves the copy of a second before; No removes it; a start without a copy asks
# nothing.
# Usage: tests/support/xsession --require xdotool --require xclip -- recovery.sh PATH-TO-VIHKURA \
#            PATH-TO-SESSIONMANAGER
set -euo pipefail

binary=$1
session_manager=$2
# Only the session manager this test starts may reach the program.
unset SESSION_MANAGER
. "$(dirname "$0")/../support/e2e.sh"

# The program keeps its files beside itself, and its recovery copy in the user's data folder,
# which e2e.sh keeps in the work folder.
mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
unsaved="$work/data/Vihkura 99/unsaved"

activate_main() {
    focus "$window" "the main window"
}

# Keys typed before a signal are in the notebook once the program has handled them all.
handled_keys() {
    wait_until 10 settled "$program" || fail "the program did not settle within 10 s of the keys"
}

# Waits for the program to end and checks how it ended.
wait_for_end() {
    local status=0
    timeout 10 tail --pid="$program" -f /dev/null || fail "the program did not end"
    wait "$program" || status=$?
    [ "$status" -eq "$1" ] || fail "the program ended with status $status, not $1"
}

question_shown() {
    xdotool search --onlyvisible --name '^Vihkura 99$' >/dev/null 2>&1
}

answer_question() {
    local dialog
    dialog=$(await_window 20 --name '^Vihkura 99$') || fail "no question appeared within 20 s"
    focus "$dialog" "the question"
    key "$1"
}

type_text() {
    xdotool type --delay 20 "$1"
}

# The record and the copies it may name; a write under way has a temporary file besides.
copies() {
    find "$unsaved" -type f \( -name record.json -o -name '*.copy' \) 2>/dev/null | wc -l
}

no_copies() {
    [ "$(copies)" -eq 0 ]
}

copy_written() {
    [ "$(copies)" -eq 2 ]
}

wait_for_copy() {
    wait_until 10 copy_written || fail "no recovery copy was written within 10 s of typing"
}

exit_answering_no() {
    activate_main
    key alt+t
    key l
    answer_question alt+e
    wait_for_end 0
}

# A start without a copy asks nothing.
start_settled_program
question_shown && fail "a start without a copy asked a question"

# Each signal ends the program at once, without a question, and keeps what was typed.
for signal in TERM HUP INT; do
    activate_main
    type_text "signal $signal"
    key Return
    type_text "toinen rivi"
    handled_keys
    rm -f "$work/program/asetus.ini"
    kill -s "$signal" "$program"
    wait_for_end 0
    [ "$(copies)" -eq 2 ] || fail "SIG$signal left no recovery copy"
    [ -f "$work/program/asetus.ini" ] || fail "SIG$signal did not write asetus.ini"

    start_settled_program
    answer_question Return
    activate_main
    check_editor "$(printf 'signal %s\ntoinen rivi' "$signal")"
    [ "$(copies)" -eq 2 ] || fail "restoring removed the copy"
    # Emptied, the page is typed afresh after the next signal.
    key ctrl+a Delete
done
echo "PASS: SIGTERM, SIGHUP and SIGINT kept the typing, and Yes restored it"

# The end of the session: the program saves itself for the session manager and ends without a
# question, with what was typed in the copy.
exit_answering_no
# The session manager talks through two named pipes, which stay open after it has ended.
mkfifo "$work/manager.in" "$work/manager.out"
"$session_manager" <"$work/manager.in" >"$work/manager.out" &
pids+=($!)
exec 4>"$work/manager.in" 5<"$work/manager.out"
# Reads the session manager's next line and checks that it is $1, waiting at most 20 s.
manager_says() {
    local said=
    read -r -t 20 said <&5 || fail "the session manager did not say '$1' within 20 s"
    [ "$said" = "$1" ] || fail "the session manager said '$said', not '$1'"
}
read -r -t 20 address <&5 || fail "the session manager gave no address within 20 s"
start_settled_program SESSION_MANAGER="$address"
manager_says registered
manager_says saved
activate_main
type_text "istunto loppui"
key Return
type_text "ja kaikki jai"
handled_keys
rm -f "$work/program/asetus.ini"
echo shutdown >&4
manager_says saved
wait_for_end 0
manager_says closed
exec 4>&- 5<&-
[ "$(copies)" -eq 2 ] || fail "the end of the session left no recovery copy"
[ -f "$work/program/asetus.ini" ] || fail "the end of the session did not write asetus.ini"
start_settled_program
answer_question Return
activate_main
check_editor "$(printf 'istunto loppui\nja kaikki jai')"
key ctrl+a Delete
echo "PASS: the end of the session kept the typing without a question, and Yes restored it"

# Exit, answering No, removes the copy.
exit_answering_no
[ "$(copies)" -eq 0 ] || fail "Exit left the recovery copy"

# A kill keeps the copy of a moment before; No at the next start removes it.
start_settled_program
question_shown && fail "a start after a normal end asked a question"
activate_main
type_text "tapettu"
wait_for_copy
kill -KILL "$program"
wait_for_end 137
start_settled_program
# Escape leaves the offer waiting for Yes or No, and the copy where it is; so do the access keys
# of No typed without Alt.
answer_question Escape
answer_question e
answer_question n
# A second is long enough for an answered offer to have gone.
sleep 1
question_shown || fail "Escape, e or n answered the restore offer: it was gone 1 s later"
[ "$(copies)" -eq 2 ] || fail "Escape, e or n at the restore offer removed the copy"
answer_question alt+e
wait_until 5 no_copies || fail "No left the recovery copy for 5 s"
activate_main
check_editor ""

# Save removes the copy.
type_text "tallennettu"
wait_for_copy
key ctrl+s
dialog=$(await_window 20 --name 'Tallenna|Save') || fail "no save dialog appeared within 20 s"
focus "$dialog" "the save dialog"
type_text "$work/saved.vhk"
key Return
wait_until 20 test -s "$work/saved.vhk" || fail "the notebook was not saved within 20 s"
# The file is there before the save has ended, and the copy goes only once it has.
wait_until 5 no_copies || fail "Save left the recovery copy for 5 s after the file was written"
activate_main
key alt+t
key l
wait_for_end 0
[ "$(copies)" -eq 0 ] || fail "Exit after Save left a recovery copy"
echo "PASS: Exit, No and Save removed the copy; a kill kept it; no question without a copy"
