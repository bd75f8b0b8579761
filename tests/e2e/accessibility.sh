#!/usr/bin/env bash
# What a screen reader hears of the real program, read from the accessibility bus (AT-SPI) under
# Xvfb: the main window, the page label and the editor and page selector with the page number,
# the menus, the About window's texts and buttons and Qt's Yes and No, in Finnish, after Ctrl+T in
# English and after Ctrl+T again in Finnish, and the Find window's controls. What the program
# has said, as the notifications a screen reader speaks when they are shown: the language Ctrl+T
# switched to, and in both languages each status of Find once as it appears (the page of a hit on
# another page, the search going on past page 20 or page 1, nothing found), with the Find window
# open and closed; the save question, and the question about a file changed elsewhere, again at
# Escape, which like a plain letter leaves it open and rings the bell.
# Then what it is told after each dialog, from the bus's events: the main window active again and
# the editor focused after Save As, which starts in the home folder with the notebook's name, after
# Open, which starts beside the notebook, by Return in the file dialog's list of completions,
# after the colour dialog and after a message; and the colour menu opened by key with its first
# item current.
# Usage: tests/support/xsession --require xdotool --require xclip --require xkbevd \
#            --require /usr/bin/python3 --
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

# Waits until the notifications said since the last mark are the texts given, in this order, and
# no other follows within a second; $1 says in the failure after what.
said() {
    local what=$1
    shift
    /usr/bin/python3 "$here/events.py" said "$work/events.log" "$told_lines" 20 "$@" || fail "$what"
}

# Presses the key $2 and waits until the notifications said after it are the texts given, and no
# other follows within a second; $1 says in the failure after what. A listener reads what a
# notification says once it is told that it was shown, so one key at a time, as a user presses
# them, is heard as it was said.
said_after() {
    local what=$1 pressed=$2
    shift 2
    mark
    key "$pressed"
    said "$what" "$@"
}

# Find as it is heard, from page 1 of a notebook with "kirahvi" on pages 2 and 3 and the editor
# on page 2: the page of each hit on another page, the search going on past page 20 and past
# page 1, and nothing found, each said once as it is shown, with the Find window open and with it
# closed; it leaves the editor on page 2. $1 is the Find window's title, $2 and $3 the pages 2
# and 3 as said, $4 and $5 the search going on from page 1 and from page 20, $6 nothing found.
find_heard() {
    local title=$1 page2=$2 page3=$3 from_first=$4 from_last=$5 no_hit=$6
    key Tab Left shift+Tab
    key ctrl+f
    wait_for_dialog "^$title\$"
    xdotool type --delay 20 "kirahvi"
    said_after "a hit on page 2" Return "$page2"
    said_after "a hit on page 3" Return "$page3"
    said_after "a hit on page 2 from page 1 on" Return "$from_first $page2"
    mark
    key Escape
    told "the Find window closed" 'window:activate frame=Norvelo Vihkura 99'
    said_after "Shift+F3 from page 20 on with the Find window closed" shift+F3 \
        "$from_last $page3"
    said_after "Shift+F3 to page 2 with the Find window closed" shift+F3 "$page2"
    key ctrl+f
    wait_for_dialog "^$title\$"
    xdotool type --delay 20 "puuttuu"
    said_after "no hit" Return "$no_hit"
    said_after "no hit again" Return "$no_hit"
    hear "no hit in the Find window" "notification=$no_hit"
    key Escape
    hear "the main window once the Find window closed" "!dialog=$title"
}

# The bell as the X server tells of it: xkbevd writes a line to bells.log for each ring.
printf 'Bell() shell "echo bell >> %s"\n' "$work/bells.log" >"$work/xkbevd.cf"
touch "$work/bells.log"
xkbevd -cfg "$work/xkbevd.cf" >"$work/xkbevd.out" 2>&1 &
pids+=($!)
bells() {
    wc -l <"$work/bells.log"
}
rang_since() {
    [ "$(bells)" -gt "$1" ]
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

said_after "Ctrl+T to English" ctrl+t 'English'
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

# "kirahvi" on pages 2 and 3 of the new notebook, the editor on page 2 again.
focus "$window" "the main window"
xdotool type --delay 20 "kirahvi"
key Tab Right shift+Tab
xdotool type --delay 20 "kirahvi"
key Tab Left shift+Tab
hear "the editor on page 2 again" 'focused:text=Text of page 2' 'text:text=kirahvi'
find_heard 'Find' 'Page 2' 'Page 3' 'The search continued from page 1.' \
    'The search continued from page 20.' 'The text was not found.'

focus "$window" "the main window"
said_after "Ctrl+T to Finnish" ctrl+t 'suomi'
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

# The Find window names its controls.
focus "$window" "the main window"
key ctrl+f
wait_for_dialog '^Etsi$'
hear "the Find window in Finnish" 'dialog=Etsi' 'focused:text=Etsittävä:' \
    'check box=Sama kirjainkoko' 'push button=Etsi seuraava' 'push button=Sulje'
key Escape
hear "the main window once the Find window closed" '!dialog=Etsi'

focus "$window" "the main window"
find_heard 'Etsi' 'Sivu 2' 'Sivu 3' 'Haku jatkui sivulta 1.' 'Haku jatkui sivulta 20.' \
    'Tekstiä ei löytynyt.'

focus "$window" "the main window"
xdotool type --delay 20 "changed"
key ctrl+n
hear "the save question in Finnish" 'push button=Kyllä' 'push button=Ei'
# Escape leaves the question open and has it said again; the access keys typed without Alt
# answer nothing.
rung=$(bells)
said_after "Escape at the save question" Escape \
    "Tiedostoa $work/program/Nimetön.vhk on muutettu. Haluatko tallentaa muutokset?"
wait_until 10 rang_since "$rung" || fail "Escape at the save question rang no bell within 10 s"
rung=$(bells)
key e k y n
wait_until 10 rang_since "$rung" || fail "e, k, y and n at the save question rang no bell within 10 s"
sleep 1
hear "the save question a second after e, k, y and n" 'push button=Kyllä' 'push button=Ei'
mark
key alt+e
hear "the main window once the question was answered" '!push button=Ei'
told "the answer to the save question" 'window:activate frame=Norvelo Vihkura 99' \
    'focus: text=Sivun 2 teksti'

# Save As to a new name: the window is active again with the editor focused, described by the
# new file's name. The notebook's folder holds nothing else, so that the Open dialog, which starts
# there, does not follow this script's logs as they grow.
mkdir "$work/vihot"
focus "$window" "the main window"
key alt+t n
wait_for_dialog '^Tallenna nimellä$'
# It starts in the home folder, as no notebook had a name yet, with the notebook's name filled in.
hear "the Save As dialog of an untitled notebook" 'focused:text=Tiedostonimi:' \
    'text:text=Nimetön.vhk' "combo box=$HOME"
xdotool type --delay 20 "$work/vihot/uusi.vhk"
mark
key Return
told "Save As" 'window:deactivate dialog=Tallenna nimellä' \
    'window:activate frame=Norvelo Vihkura 99' 'focus: text=Sivun 2 teksti'
hear "the main window after Save As" 'active:frame=Norvelo Vihkura 99' \
    'focused:text=Sivun 2 teksti' 'description:text=uusi.vhk'

# Open, by Return while the file dialog shows its list of completions for the typed name, which
# needs no folder: the dialog starts beside the notebook. The list is a window of its own, one
# more of the program's on the screen; it takes the keys once it is shown for the whole name
# typed, with the dialog keeping the keyboard.
key ctrl+o
wait_for_dialog '^Avaa$'
hear "the Open dialog beside the notebook" "combo box=$work/vihot"
open_dialog=$(xdotool getwindowfocus)
windows_before=$(shown_windows)
xdotool type --delay 20 "uusi"
more_windows() {
    [ "$(shown_windows)" -gt "$windows_before" ]
}
hear "the whole name typed in the file dialog" "text:text=uusi"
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
# Each colour dialog starts at the colour it sets: the page's light yellow, the text's black.
hear "the background's colour dialog" 'text:text=#ffffc0'
mark
key Escape
told "the colour dialog" 'window:activate frame=Norvelo Vihkura 99' 'focus: text=Sivun 2 teksti'
key shift+F10 Down Return
wait_for_dialog '^Valitse väri$'
hear "the text's colour dialog" 'text:text=#000000'
mark
key Escape
told "the text's colour dialog" 'window:activate frame=Norvelo Vihkura 99' \
    'focus: text=Sivun 2 teksti'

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

# Another program changes the notebook's file: Save asks whether to replace it. Escape has the
# question said again, and Escape and k (Kyllä) typed without Alt leave the file as the other
# program wrote it; No keeps it.
printf 'toisen ohjelman\r\n' >"$work/lyhyt.vhk"
focus "$window" "the main window"
key ctrl+s
wait_for_dialog '^Vihkura 99$'
hear "the question about the file changed elsewhere" 'push button=Kyllä' 'push button=Ei'
elsewhere="Toinen ohjelma on muuttanut tiedostoa $work/lyhyt.vhk sen jälkeen, kun se avattiin"
elsewhere+=" tai tallennettiin täällä. Haluatko korvata sen tällä vihkolla?"
said_after "Escape at the question about the file changed elsewhere" Escape "$elsewhere"
key k y
sleep 1
hear "the question about the file changed elsewhere a second after k and y" 'push button=Kyllä'
[ "$(cat "$work/lyhyt.vhk")" = $'toisen ohjelman\r' ] ||
    fail "the file changed elsewhere was replaced before the question was answered"
mark
key alt+e
told "No at the question about the file changed elsewhere" \
    'window:activate frame=Norvelo Vihkura 99' 'focus: text=Sivun 2 teksti'
[ "$(cat "$work/lyhyt.vhk")" = $'toisen ohjelman\r' ] ||
    fail "No at the question replaced the file changed elsewhere"

echo "PASS: the window, the page number, the About window and Qt's buttons are heard in Finnish and English, Find's statuses, the language and the question kept open are said; after each dialog the window is active with the editor focused"
