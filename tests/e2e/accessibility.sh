#!/usr/bin/env bash
# What a screen reader hears of the real program, read from the accessibility bus (AT-SPI) under
# Xvfb: the main window, the page label and the editor and page selector with the page number,
# the menus, the About window's texts and buttons and Qt's Yes and No, in Finnish, after Ctrl+T in
# English and after Ctrl+T again in Finnish, and the Find window's controls and its word that
# nothing was found. Then what it is told after each dialog, from the
# bus's events: the main window active again and the editor focused after Save As, after Open by
# Return in the file dialog's list of completions, after the colour dialog and after a message;
# and the colour menu opened by key with its first item current.
# Usage: tests/support/xsession --require xdotool --require xclip --require /usr/bin/python3 --
#            accessibility.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1
here=$(dirname "$0")
. "$here/../support/e2e.sh"

if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi is not installed (scripts/install-deps test installs it)"
    exit 77
fi
if [ ! -f /usr/share/dbus-1/services/org.a11y.Bus.service ]; then
    echo "SKIP: at-spi2-core is not installed (scripts/install-deps test installs it)"
    exit 77
fi

# Waits until the program is heard saying every ROLE=NAME given, and none given as !ROLE=NAME;
# $1 says in the failure what was being heard.
hear() {
    local what=$1
    shift
    /usr/bin/python3 "$here/heard.py" "$program" 20 "$@" || fail "$what"
}

# Waits until the bus has told the events given, in this order, since the last mark; $1 says in
# the failure after what.
mark() {
    told_lines=$(wc -l <"$work/events.log")
}
told() {
    local what=$1
    shift
    /usr/bin/python3 "$here/events.py" wait "$work/events.log" "$told_lines" 20 "$@" ||
        fail "$what"
}

# How many windows of the program are on the screen.
shown_windows() {
    xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l
}

# The listener is there before the program, which then sends it its events from the start.
touch "$work/events.log"
/usr/bin/python3 "$here/events.py" listen 'Vihkura 99' "$work/events.log" >"$work/listener.out" 2>&1 &
pids+=($!)
wait_until 20 grep -q '^listening$' "$work/listener.out" ||
    fail "the listener to the bus's events did not start within 20 s: $(cat "$work/listener.out")"

mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
printf 'fin\r\n12648447\r\n0\r\n' >"$work/program/asetus.ini"

# Screen readers turn Qt's accessibility on through the bus; the test asks for it directly.
(cd "$work/program" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    ./vihkura >>"$work/program.log" 2>&1) &
program=$!
pids+=("$program")
window=$(await_window 20 --name '^Norvelo Vihkura 99$') ||
    fail "the main window did not appear within 20 s"
focus "$window" "the main window"

# The editor is described by the notebook file's name alone; the tooltip keeps the whole path.
hear "the main window in Finnish" 'frame=Norvelo Vihkura 99' 'label=1' 'text=Sivun 1 teksti' \
    'spin button=Sivu' 'text:spin button=1 / 20' 'menu item=Tiedosto' 'menu item=Muokkaa' \
    'menu item=Ohje' 'description:text=Nimetön.vhk' 'focused:text=Sivun 1 teksti'

# Tab leads from the editor to the page selector and an arrow key turns the page; the selector
# says the page out of the pages.
mark
key Tab Right
told "the focus on the page selector" 'focus: spin button=Sivu'
hear "the page number after a page turn" 'label=2' 'text=Sivun 2 teksti' '!label=1' \
    '!text=Sivun 1 teksti' 'text:spin button=2 / 20' 'focused:spin button=Sivu'

key ctrl+t
hear "the main window after Ctrl+T in English" 'frame=Norvelo Vihkura 99' 'label=2' \
    'text=Text of page 2' 'spin button=Page' 'text:spin button=2 / 20' 'menu item=File' \
    'menu item=Edit' 'menu item=Help' '!menu item=Tiedosto' '!spin button=Sivu'

key alt+h a
wait_for_dialog '^About Vihkura 99$'
hear "the About window in English" 'dialog=About Vihkura 99' \
    'label=Vihkura 99 Kaksikymmensivuinen muistivihko. Version 1.0.0' 'label=Version 1.0.0' \
    'push button=OK' \
    'push button=System...'
key Escape
hear "the main window once the About window closed" '!dialog=About Vihkura 99'

# Qt's own buttons follow the program: the save question over a changed notebook.
focus "$window" "the main window"
key Tab
xdotool type --delay 20 "changed"
key ctrl+n
hear "the save question in English" 'push button=Yes' 'push button=No'
key alt+n
hear "the main window once the question was answered" '!push button=No'

focus "$window" "the main window"
key ctrl+t
hear "the main window after Ctrl+T in Finnish" 'text=Sivun 2 teksti' 'spin button=Sivu' \
    'menu item=Tiedosto' '!menu item=File'

key alt+o t
wait_for_dialog '^Tietoja ohjelmasta Vihkura 99$'
hear "the About window in Finnish" 'dialog=Tietoja ohjelmasta Vihkura 99' \
    'label=Vihkura 99 Kaksikymmensivuinen muistivihko. Versio 1.0.0' 'label=Versio 1.0.0' \
    'push button=OK' \
    'push button=Järjestelmä...'
key Escape
hear "the main window once the About window closed" '!dialog=Tietoja ohjelmasta Vihkura 99'

# The Find window names its controls, and says there that nothing was found.
focus "$window" "the main window"
key ctrl+f
wait_for_dialog '^Etsi$'
hear "the Find window in Finnish" 'dialog=Etsi' 'focused:text=Etsittävä:' \
    'check box=Sama kirjainkoko' 'push button=Etsi seuraava' 'push button=Sulje'
xdotool type --delay 20 "puuttuu"
key Return
hear "no hit in the Find window" 'label=Tekstiä ei löytynyt.'
key Escape
hear "the main window once the Find window closed" '!dialog=Etsi'

focus "$window" "the main window"
xdotool type --delay 20 "changed"
key ctrl+n
hear "the save question in Finnish" 'push button=Kyllä' 'push button=Ei'
mark
key alt+e
hear "the main window once the question was answered" '!push button=Ei'
told "the answer to the save question" 'window:activate frame=Norvelo Vihkura 99' \
    'focus: text=Sivun 2 teksti'

# Save As to a new name: the window is active again with the editor focused, described by the
# new file's name.
focus "$window" "the main window"
key alt+t n
wait_for_dialog '^Tallenna nimellä$'
xdotool type --delay 20 "$work/uusi.vhk"
mark
key Return
told "Save As" 'window:deactivate dialog=Tallenna nimellä' \
    'window:activate frame=Norvelo Vihkura 99' 'focus: text=Sivun 2 teksti'
hear "the main window after Save As" 'active:frame=Norvelo Vihkura 99' \
    'focused:text=Sivun 2 teksti' 'description:text=uusi.vhk'

# Open, by Return while the file dialog shows its list of completions for the typed name.
# The list is a window of its own, one more of the program's on the screen; it takes the keys
# once it is shown for the whole name typed, with the dialog keeping the keyboard.
key ctrl+o
wait_for_dialog '^Avaa$'
open_dialog=$(xdotool getwindowfocus)
windows_before=$(shown_windows)
xdotool type --delay 20 "$work/uusi"
more_windows() {
    [ "$(shown_windows)" -gt "$windows_before" ]
}
hear "the whole name typed in the file dialog" "text:text=$work/uusi"
wait_until 20 more_windows || fail "the list of completions did not show within 20 s"
wait_until 10 has_focus "$open_dialog" ||
    fail "the file dialog did not keep the keyboard within 10 s of its completions"
mark
key Return
told "Open by Return in the completions" 'window:deactivate dialog=Avaa' \
    'window:activate frame=Norvelo Vihkura 99' 'focus: text=Sivun 2 teksti'
hear "the main window after Open" 'active:frame=Norvelo Vihkura 99' \
    'focused:text=Sivun 2 teksti'

# The colour menu by key starts on its first item; the colour dialog, cancelled, gives the window
# back.
mark
key shift+F10
told "the colour menu opened by key" 'focus: menu item=Taustan väri...'
key Return
wait_for_dialog '^Valitse väri$'
mark
key Escape
told "the colour dialog" 'window:activate frame=Norvelo Vihkura 99' 'focus: text=Sivun 2 teksti'

# A message: a notebook that ends early is opened and says so.
# Opened, the notebook counts as changed, so Open asks first; No leads on to the file dialog.
printf 'lyhyt\r\n' >"$work/lyhyt.vhk"
key ctrl+o
wait_for_dialog '^Vihkura 99$'
key alt+e
wait_for_dialog '^Avaa$'
xdotool type --delay 20 "$work/lyhyt.vhk"
key Return
wait_for_dialog '^Vihkura 99$'
hear "the message about a short notebook" 'push button=OK'
mark
key Return
told "the message" 'window:activate frame=Norvelo Vihkura 99' 'focus: text=Sivun 2 teksti'
hear "the main window after the message" 'active:frame=Norvelo Vihkura 99' \
    'focused:text=Sivun 2 teksti' 'description:text=lyhyt.vhk'

echo "PASS: the window, the page number, the About window and Qt's buttons are heard in Finnish and English; after each dialog the window is active with the editor focused"
