#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts the program under Program Files with a
# Start menu entry and the notebook file type; the entry starts the installed program, which keeps
# asetus.ini in the user's data folder, not beside itself; the uninstaller takes the program and
# the file type away. Then the installer as a user runs it, each page answered with its default
# button, starts the program from the Run box of its last page.
# Usage: tests/support/xsession --require xdotool --require wine --require wineboot
#            --require wineserver -- windows-installer.sh SETUP
set -euo pipefail

setup=$1
. "$(dirname "$0")/../support/e2e.sh"

. "$(dirname "$0")/../support/wine-e2e.sh"

# The file type's command, as the registry holds it; nothing when there is none.
open_command() {
    timeout 60 wine reg query 'HKLM\Software\Classes\Vihkura.Notebook\shell\open\command' /ve \
        2>/dev/null | tr -d '\r' | grep -F 'REG_SZ' || true
}

timeout 120 wine "$setup" /S >"$work/setup.log" 2>&1 ||
    fail "the installer failed or did not end within 120 s"
installed="$WINEPREFIX/drive_c/Program Files/Vihkura 99"
[ -f "$installed/vihkura.exe" ] || fail "the installer put no vihkura.exe in Program Files"
[ -f "$installed/platforms/qwindows.dll" ] ||
    fail "the installer put no platform plug-in beside the program"
[ -f "$installed/translations/qtbase_fi.qm" ] ||
    fail "the installer put no Finnish translation of Qt's own texts beside the program"
[ -f "$installed/Uninstall.exe" ] || fail "the installer left no uninstaller"
entry=$(find "$WINEPREFIX/drive_c" -name 'Vihkura 99.lnk' -path '*Start Menu*' | head -n1)
[ -n "$entry" ] || fail "the installer made no Start menu entry"
command=$(open_command)
[[ $command == *'Program Files\Vihkura 99\vihkura.exe" "%1"'* ]] ||
    fail "the .vhk file type opens with '$command'"
timeout 60 wine reg query 'HKLM\Software\Classes\.vhk' /ve 2>/dev/null | grep -q Vihkura.Notebook ||
    fail ".vhk is not the notebook file type"

# The Start menu entry starts the installed program, as a click on it does; the program is started
# by the shell, not by this script, so its end is seen as its window gone.
(cd "$work" && exec wine start /unix "$entry" >>"$work/program.log" 2>&1) &
pids+=("$!")
wait_for_main_window "starting the Start menu entry"
# The installed program keeps its settings in the user's data folder.
exit_program() {
    key alt+t
    key l
    wait_until 20 no_window '^Norvelo Vihkura 99$' ||
        fail "the program did not end within 20 s of Exit"
}
exit_program
settings_kept() {
    find "$WINEPREFIX/drive_c/users" -path '*AppData/Roaming/Vihkura 99/asetus.ini' | grep -q .
}
wait_until 20 settings_kept ||
    fail "the installed program kept no asetus.ini in the user's data folder within 20 s of Exit"
[ ! -e "$installed/asetus.ini" ] || fail "the installed program wrote asetus.ini under Program Files"

# The uninstaller runs a copy of itself and returns at once; what it removes is waited for.
uninstalled() {
    [ ! -e "$installed/vihkura.exe" ] && [ -z "$(open_command)" ]
}
uninstall() {
    timeout 60 wine "$installed/Uninstall.exe" /S >>"$work/uninstall.log" 2>&1 ||
        fail "the uninstaller failed"
    wait_until 60 uninstalled || fail "the uninstaller left the program or its file type behind"
}
uninstall

# The installer's pages, each answered with Return (Next, I Agree, Install, and Finish with the
# Run box checked as it comes), until the program it runs shows its window. A Return while files
# are copied is lost, so the pages are given as many as it takes, within 120 s.
(exec wine "$setup" >>"$work/setup.log" 2>&1) &
pids+=("$!")
run_box_started() {
    find_window '^Norvelo Vihkura 99$' && return 0
    if find_window '^Vihkura 99 Setup'; then
        xdotool windowactivate "$found" 2>/dev/null && has_focus "$found" && key Return
        sleep 1
    fi
    return 1
}
wait_until 120 run_box_started ||
    fail "the installer's Run box did not start the program within 120 s"
[ -f "$installed/vihkura.exe" ] || fail "the installer put no vihkura.exe in Program Files"
focus_main_window
exit_program
uninstall

echo "PASS: installed silently with its Start menu entry and file type, started through the" \
    "entry, kept its settings in the user's data folder, uninstalled; installed page by page," \
    "started from the Run box, uninstalled"
