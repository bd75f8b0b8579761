#!/usr/bin/env bash
# The Windows program as a user gets it, under Wine on Xvfb, driven with xdotool: the zip unpacked
# into a fresh folder and started from there in a fresh Wine prefix; the window and its captions,
# typing with ä and €, Ctrl+S with a name in the system's save dialog, the file byte for byte;
# Print and Printer set-up with no printer, each telling so;
# asetus.ini beside the program after Exit; the About window's System button starting the tool
# that the registry names; Qt's own buttons in Finnish, from the translation beside the program;
# and the end of the session keeping what was typed as a recovery copy,
# which the next start restores.
# Usage: tests/support/xsession --require xdotool --require setxkbmap --require wine
#            --require wineboot --require wineserver -- windows.sh ZIP SYSINFOPROBE QUESTIONPROBE
set -euo pipefail

zip=$1 probe=$2 question_probe=$3
. "$(dirname "$0")/../support/e2e.sh"

# Wine reads the keyboard's layout when it starts and does not see the keys xdotool maps on the fly
# for a character the layout lacks, so the layout is one that has ä and € on keys of their own.
setxkbmap fi || fail "could not set the Finnish keyboard layout"

# Wine lists the printers of the CUPS server it is pointed at; this one does not exist, so the
# program finds no printer whatever this machine has.
export CUPS_SERVER=$work/no-cups.sock
. "$(dirname "$0")/../support/wine-e2e.sh"

# Wine shows the whole file system as drive Z:.
windows_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}

unpack_zip "$zip"

# Qt's own buttons speak Finnish with the translation the zip carries beside the program. The
# probe asks the program's question from the program's folder and is removed again.
cp "$question_probe" "$folder/questionprobe.exe"
buttons=$(cd "$folder" && timeout 60 wine ./questionprobe.exe 2>>"$work/program.log" |
    tr -d '\r') ||
    fail "the question probe failed or did not end within 60 s"
rm "$folder/questionprobe.exe"
[ "$buttons" = $'&Kyll\xc3\xa4\n&Ei' ] ||
    fail "the Finnish question's buttons read '$(echo "$buttons" | tr '\n' /)'," \
        "not &Kyllä/&Ei (with their access keys)"

mkdir "$work/tools"
cp "$probe" "$work/tools/sysinfo.exe"
timeout 60 wine reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
    /d "$(windows_path "$work/tools/sysinfo.exe")" /f >/dev/null 2>&1 ||
    fail "could not name the system information tool in the registry"

# A dialog takes the keyboard from the main window; the system's save dialog has no title of
# the program's to look for.
dialog_has_focus() {
    local focused
    focused=$(xdotool getwindowfocus 2>/dev/null) && [ "$focused" != "$window" ]
}

wait_for_system_dialog() {
    wait_until 20 dialog_has_focus || fail "no dialog took the keyboard within 20 s"
}

# An untitled notebook's save dialog opens in the user's home folder, C:\users\NAME under Wine.
home="$WINEPREFIX/drive_c/users/$(id -un)"
notebook="$home/muistio.vhk"
marker=DKSLJDSWNELDNEOOOIF

# Run 1: type two lines on page 1, save under a name, exit from the menu.
start_in "$folder"
xdotool type --delay 50 'aä€'
key Return
xdotool type --delay 50 'toinen'
key ctrl+s
wait_for_system_dialog
# The dialog opens in the home folder with the notebook's name filled in, which Wine's dialog does
# not select: Ctrl+A does, and a name alone is saved there. (A backslash is AltGr and + on the
# Finnish keyboard, which xdotool does not always hold, and Wine's dialog takes no "/".)
key ctrl+a
xdotool type --delay 20 "muistio.vhk"
key Return
wait_until 20 test -s "$notebook" || fail "the notebook was not saved within 20 s"
{
    printf 'a\xe4\x80\r\ntoinen\r\n%s\r\n' "$marker"
    for _ in $(seq 19); do printf '\r\n%s\r\n' "$marker"; done
} >"$work/expected.vhk"
cmp "$work/expected.vhk" "$notebook" ||
    fail "the saved notebook differs from what was typed; it begins $(head -c 24 "$notebook" | hex)"

# With no printer, the system's print dialog would not open: Print and Printer set-up each say
# in a message of the program's own that there is none, and Return closes it.
no_printer_message() {
    wait_until 20 find_window '^Vihkura 99$' || fail "$1 with no printer said nothing within 20 s"
    focus_titled '^Vihkura 99$' "the message of $1"
    key Return
    wait_until 10 no_window '^Vihkura 99$' ||
        fail "the message of $1 did not close within 10 s of Return"
    focus_main_window
}
focus_main_window
key ctrl+p
no_printer_message Print
key alt+t
key s
no_printer_message "Printer set-up"

key alt+t
key l
wait_for_end
[ -f "$folder/asetus.ini" ] || fail "Exit did not write asetus.ini beside vihkura.exe"

# Run 2: the About window's System button starts the tool the registry names.
start_in "$folder"
key alt+o Return
wait_until 20 find_window '^Tietoja ohjelmasta Vihkura 99$' ||
    fail "the About window did not appear within 20 s"
focus_titled '^Tietoja ohjelmasta Vihkura 99$' "the About window"
key Tab space
wait_until 30 test -f "$work/tools/started.txt" ||
    fail "the System button did not start the tool the registry names within 30 s"
key Escape
focus_main_window

# The end of the session (WM_QUERYENDSESSION, which wineboot sends every window) keeps what was
# typed as a recovery copy in the user's data folder, and the program ends.
xdotool type --delay 50 'kesken ä'
wineboot --end-session >"$work/endsession.log" 2>&1 || true
wait_for_end
kept_copy() {
    local found
    for found in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/*/unsaved/*/record.json; do
        [ -f "$found" ] && return 0
    done
    return 1
}
wait_until 10 kept_copy ||
    fail "the end of the session kept no recovery copy; the data folder holds" \
        "$(cd "$WINEPREFIX/drive_c/users" && find . -path '*AppData/Roaming/*' -newer "$notebook")"

# Run 3: the next start offers the copy; Yes brings back what was typed, which Save As then writes
# where it is asked to.
(cd "$folder" && exec wine ./vihkura.exe >>"$work/program.log" 2>&1) &
program=$!
pids+=("$program")
wait_until 60 find_window '^Vihkura 99$' || fail "the next start offered no copy within 60 s"
focus_titled '^Vihkura 99$' "the restore question"
key Return
wait_until 20 find_window '^Norvelo Vihkura 99$' ||
    fail "the main window did not appear within 20 s of Yes"
focus_main_window
key ctrl+s
wait_for_system_dialog
key ctrl+a
xdotool type --delay 20 "palautettu.vhk"
key Return
restored="$home/palautettu.vhk"
wait_until 20 test -s "$restored" || fail "the restored notebook was not saved within 20 s"
cmp -s -n 10 <(printf 'kesken \xe4\r\n') "$restored" ||
    fail "the restored notebook begins $(head -c 24 "$restored" | hex), not with what was typed"
focus_main_window
key alt+t
key l
wait_for_end

echo "PASS: the Windows program from its zip under Wine: typed, saved, exited, started the system tool, kept a recovery copy at the end of the session and restored it at the next start"
