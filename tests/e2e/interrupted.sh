#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool: an end request (SIGTERM, or for a few the end
# of the session from a session manager of the tests' own) while a question or a dialog waits for
# the user ends the program within seconds, answers nothing, writes no notebook file, and leaves a
# recovery copy with everything typed, which the next start offers. One row for each question and
# dialog the program shows, the start-up restore offer among them.
# Usage: tests/support/xsession --require xdotool --require xclip -- interrupted.sh PATH-TO-VIHKURA \
#            PATH-TO-SESSIONMANAGER
set -euo pipefail

binary=$1
session_manager=$2
# Only the session manager this test starts may reach the program.
unset SESSION_MANAGER
. "$(dirname "$0")/../support/e2e.sh"

mkdir "$work/program" "$work/files"
cp "$binary" "$work/program/vihkura"
unsaved="$work/data/Vihkura 99/unsaved"

program_windows() {
    xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l
}

windows_at_least() {
    [ "$(program_windows)" -ge "$1" ]
}

# wait_for_windows COUNT WHAT: the program shows COUNT windows, the main window among them. A
# dialog is shown from inside the event loop that waits for its answer, so an end request sent
# from then on reaches the program while it waits.
wait_for_windows() {
    wait_until 20 windows_at_least "$1" || fail "$2 did not appear within 20 s"
}

program_ended() {
    ! running "$program"
}

# other_window_shown: whether the program shows a window besides the main window; sets `other`
# to it.
other=
other_window_shown() {
    other=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$window" |
        head -n1) && [ -n "$other" ]
}

# focus_other WHAT: gives the keyboard to the program's window besides the main window, which
# WHAT names in the failure.
focus_other() {
    wait_until 20 other_window_shown || fail "$1 did not appear within 20 s"
    focus "$other" "$1"
}

# Every notebook file the user has, with its checksum: nothing may write one after the request.
notebooks() {
    find "$work/program" "$work/files" -type f -name '*.vhk' -print0 | sort -z | xargs -0r sha256sum
}

copy_kept() {
    [ -f "$unsaved"/*/record.json ] 2>/dev/null
}

# The session manager of a row that the end of the session ends; its lines are read from fd 5.
start_managed_program() {
    rm -f "$work/manager.in" "$work/manager.out"
    mkfifo "$work/manager.in" "$work/manager.out"
    "$session_manager" <"$work/manager.in" >"$work/manager.out" &
    pids+=($!)
    exec 4>"$work/manager.in" 5<"$work/manager.out"
    local address
    read -r -t 20 address <&5 || fail "the session manager gave no address within 20 s"
    start_settled_program SESSION_MANAGER="$address"
    manager_says registered
    manager_says saved
}

# Reads the session manager's next line and checks that it is $1, waiting at most 20 s.
manager_says() {
    local said=
    read -r -t 20 said <&5 || fail "the session manager did not say '$1' within 20 s"
    [ "$said" = "$1" ] || fail "the session manager said '$said', not '$1'"
}

# end_while WHAT [session]: sends SIGTERM while WHAT waits, or ends the session, and checks that
# the program ends at once, with its copy kept and no notebook written.
end_while() {
    local before started how=SIGTERM
    before=$(notebooks)
    started=$(date +%s%N)
    if [ "${2:-}" = session ]; then
        how="the end of the session"
        echo shutdown >&4
    else
        kill -TERM "$program"
    fi
    wait_until 10 program_ended || fail "$how during $1: the program still runs after 10 s"
    echo "$1: ended $((($(date +%s%N) - started) / 1000000)) ms after $how"
    if [ "${2:-}" = session ]; then
        manager_says saved
        manager_says closed
        exec 4>&- 5<&-
    fi
    [ "$(notebooks)" = "$before" ] || fail "$how during $1 wrote a notebook file"
    copy_kept || fail "$how during $1 left no recovery copy"
}

# restores TEXT WHAT: the next start offers the copy, and Yes brings back TEXT.
restores() {
    start_settled_program
    wait_for_windows 2 "the restore offer after $2"
    focus_other "the restore offer after $2"
    key Return
    wait_until 10 has_focus "$window" || fail "the restore offer after $2 did not close"
    check_editor "$1" "restored after $2"
}

# Exit with No removes the copy, so that the next row starts from nothing.
exit_answering_no() {
    focus "$window" "the main window"
    key alt+t l
    wait_for_windows 2 "the save question of Exit"
    focus_other "the save question of Exit"
    key alt+e
    wait_until 10 program_ended || fail "Exit did not end the program within 10 s"
    ! copy_kept || fail "Exit with No left the recovery copy"
}

# row WHAT [session] OPENER: types on a fresh start, opens WHAT with OPENER, ends the program
# there (by SIGTERM, or by the end of the session) and restores.
row() {
    local what=$1 ender=
    shift
    if [ "$1" = session ]; then
        ender=session
        shift
        start_managed_program
    else
        start_settled_program
    fi
    focus "$window" "the main window"
    xdotool type --delay 20 "kesken"
    handled_keys
    "$@"
    end_while "$what" $ender
    restores "kesken" "$what"
    exit_answering_no
}

handled_keys() {
    wait_until 10 settled "$program" || fail "the program did not settle within 10 s of the keys"
}

save_question() {
    key ctrl+n
    wait_for_windows 2 "the save question"
}

open_dialog() {
    key ctrl+o
    wait_for_windows 2 "the open dialog"
}

save_dialog() {
    key ctrl+s
    wait_for_windows 2 "the save dialog"
}

# Qt's own question inside the save dialog, about a file that is there.
replace_question() {
    save_dialog
    xdotool type --delay 20 "$work/files/old.vhk"
    key Return
    wait_for_windows 3 "the question whether to replace old.vhk"
}

# Shift+F10 opens the colour menu; T&austan väri... its background colour dialog.
colour_dialog() {
    key shift+F10 a
    wait_for_windows 2 "the colour dialog"
}

print_dialog() {
    key ctrl+p
    wait_for_windows 2 "the print dialog"
}

printer_setup() {
    key alt+t s
    wait_for_windows 2 "the printer set-up dialog"
}

# A save that fails says why in a message box: a named pipe is no file to save into. The file
# dialog first asks whether to replace it; Yes ("Kyllä", Alt+K).
failed_save_message() {
    save_dialog
    xdotool type --delay 20 "$work/files/pipe.vhk"
    key Return
    wait_for_windows 3 "the question whether to replace pipe.vhk"
    key alt+k
    await_window 20 --name '^Vihkura 99$' >/dev/null ||
        fail "the failed save's message did not appear within 20 s"
}

# A file saved here and then changed by another program: Save asks first.
changed_elsewhere_question() {
    save_dialog
    xdotool type --delay 20 "$work/files/named.vhk"
    key Return
    wait_until 20 test -s "$work/files/named.vhk" || fail "named.vhk was not saved within 20 s"
    wait_until 10 has_focus "$window" || fail "the main window did not get the focus back"
    key End
    xdotool type --delay 20 " ja lisaa"
    printf 'toisen ohjelman\r\nDKSLJDSWNELDNEOOOIF\r\n' >"$work/files/named.vhk"
    key ctrl+s
    wait_for_windows 2 "the question about a file changed elsewhere"
}

printf 'vanha\r\nDKSLJDSWNELDNEOOOIF\r\n' >"$work/files/old.vhk"
mkfifo "$work/files/pipe.vhk"
row "the save question" save_question
row "the open dialog" open_dialog
row "the save dialog" save_dialog
[ ! -e "$work/program/Nimetön.vhk" ] || fail "the save dialog cut short wrote the untitled notebook"
row "the replace question" replace_question
row "the colour dialog" colour_dialog
row "the print dialog" print_dialog
row "the printer set-up dialog" printer_setup
row "a failed save's message" failed_save_message
row "the save question" session save_question
row "the save dialog" session save_dialog

# The copy holds what was typed after the save too; the other program's file stays as it wrote it.
start_settled_program
focus "$window" "the main window"
xdotool type --delay 20 "kesken"
handled_keys
changed_elsewhere_question
end_while "the question about a file changed elsewhere"
grep -q 'toisen ohjelman' "$work/files/named.vhk" || fail "the other program's change was replaced"
restores "kesken ja lisaa" "the question about a file changed elsewhere"
exit_answering_no

# The restore offer itself: ended while it waits, it leaves the copy for the start after.
start_settled_program
focus "$window" "the main window"
xdotool type --delay 20 "tarjous"
handled_keys
end_while "typing"
start_settled_program
wait_for_windows 2 "the restore offer"
end_while "the restore offer"
restores "tarjous" "the restore offer"
exit_answering_no

echo "PASS: SIGTERM during every question and dialog, and the end of the session during two, ended the program, wrote no notebook and kept the typing"
