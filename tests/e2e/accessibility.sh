#!/usr/bin/env bash
# What a screen reader hears of the real program, read from the accessibility bus (AT-SPI) under
# Xvfb: the main window, the page label and the editor and page selector with the page number,
# the menus, the About window's texts and buttons and Qt's Yes and No, in Finnish, after Ctrl+T in
# English and after Ctrl+T again in Finnish.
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

mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
printf 'fin\r\n12648447\r\n0\r\n' >"$work/program/asetus.ini"

# Screen readers turn Qt's accessibility on through the bus; the test asks for it directly.
(cd "$work/program" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    ./vihkura >>"$work/program.log" 2>&1) &
program=$!
pids+=("$program")
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Norvelo Vihkura 99$' | head -n1)
[ -n "$window" ] || fail "the main window did not appear within 20 s"
focus "$window" "the main window"

hear "the main window in Finnish" 'frame=Norvelo Vihkura 99' 'label=1' 'text=Sivun 1 teksti' \
    'scroll bar=Sivu' 'menu item=Tiedosto' 'menu item=Muokkaa' 'menu item=Ohje'

# Tab leads from the editor to the page selector and an arrow key turns the page.
key Tab Right
hear "the page number after a page turn" 'label=2' 'text=Sivun 2 teksti' '!label=1' \
    '!text=Sivun 1 teksti'

key ctrl+t
hear "the main window after Ctrl+T in English" 'frame=Norvelo Vihkura 99' 'label=2' \
    'text=Text of page 2' 'scroll bar=Page' 'menu item=File' 'menu item=Edit' 'menu item=Help' \
    '!menu item=Tiedosto' '!scroll bar=Sivu'

key alt+h a
wait_for_dialog '^About Vihkura 99$'
hear "the About window in English" 'dialog=About Vihkura 99' \
    'label=Vihkura 99 Kaksikymmensivuinen muistivihko.' 'label=Version 1.0.0' 'push button=OK' \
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
hear "the main window after Ctrl+T in Finnish" 'text=Sivun 2 teksti' 'scroll bar=Sivu' \
    'menu item=Tiedosto' '!menu item=File'

key alt+o t
wait_for_dialog '^Tietoja ohjelmasta Vihkura 99$'
hear "the About window in Finnish" 'dialog=Tietoja ohjelmasta Vihkura 99' \
    'label=Vihkura 99 Kaksikymmensivuinen muistivihko.' 'label=Versio 1.0.0' 'push button=OK' \
    'push button=Järjestelmä...'
key Escape
hear "the main window once the About window closed" '!dialog=Tietoja ohjelmasta Vihkura 99'

focus "$window" "the main window"
xdotool type --delay 20 "changed"
key ctrl+n
hear "the save question in Finnish" 'push button=Kyllä' 'push button=Ei'
key alt+e
hear "the main window once the question was answered" '!push button=Ei'

echo "PASS: the window, the page number, the About window and Qt's buttons are heard in Finnish and English"
