#!/usr/bin/env bash
# The clipboard on Wayland, for real: the program on a headless sway (a Wayland compositor of its
# own), typed to with wtype through the virtual keyboard protocol and read with wl-paste. Copy
# gives other programs LF line ends, and lines that another program offers with CR LF come back
# from the page with LF again. sway will not run as root, so as root the test runs the
# compositor, the program and the clipboard tools as nobody.
# Usage: wayland.sh PATH-TO-VIHKURA
set -euo pipefail

binary=$1

for tool in sway swaymsg wtype wl-copy wl-paste setpriv python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps test installs it)"
        exit 77
    fi
done
if [ -z "$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null)" ]; then
    echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"
    exit 77
fi

# The work folder and the processes started, both gone when the script ends; the X tools of the
# script it comes from are not used here.
. "$(dirname "$0")/../support/e2e.sh"

# The compositor's log too.
fail() {
    echo "FAIL: $*"
    for log in sway program; do
        [ -s "$work/$log.log" ] && sed "s/^/    $log: /" "$work/$log.log" | tail -n 20
    done
    exit 1
}

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
# The user's own folders: the compositor's runtime folder, a home, the program's folder.
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home"
mkdir "$work/program"
cp "$binary" "$work/program/vihkura"
printf 'output HEADLESS-1 resolution 1024x768\nxwayland disable\n' >"$work/sway.config"
[ ${#as_user[@]} -eq 0 ] || chown nobody "$work/run" "$work/home" "$work/program"

session=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8)
"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
pids+=($!)
display=
compositor_up() {
    display=$(cd "$work/run" && ls wayland-[0-9]* 2>/dev/null | grep -v lock | head -n1) &&
        [ -n "$display" ] && [ -n "$(ls "$work/run"/sway-ipc.*.sock 2>/dev/null)" ]
}
wait_until 20 compositor_up || fail "sway did not come up within 20 s"
client=("${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY="$display"
    SWAYSOCK="$(ls "$work/run"/sway-ipc.*.sock)")

(cd "$work/program" && exec "${client[@]}" QT_QPA_PLATFORM=wayland ./vihkura >"$work/program.log" 2>&1) &
program=$!
pids+=("$program")

# Whether sway gives the keyboard to the main window.
main_focused() {
    "${client[@]}" swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def focused(node):
    if node.get("focused"):
        return node.get("name")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        name = focused(child)
        if name:
            return name
sys.exit(0 if focused(json.load(sys.stdin)) == "Norvelo Vihkura 99" else 1)'
}
wait_until 20 main_focused || fail "the main window did not get the keyboard within 20 s"
wait_until 30 settled "$program" || fail "the program did not settle within 30 s of its window"

# keys ARGS...: wtype with ARGS, after a pause in which the program takes the new keyboard's
# keymap; keys sent before it are lost.
keys() {
    "${client[@]}" wtype -s 300 "$@"
}

# copied TEXT: whether Ctrl+A Ctrl+C puts exactly TEXT on the clipboard.
copied() {
    keys -M ctrl -k a -k c -m ctrl
    [ "$("${client[@]}" timeout 5 wl-paste -n 2>/dev/null | hex)" = "$(printf '%s' "$1" | hex)" ]
}

keys eka -k Return toka
wait_until 10 copied $'eka\ntoka' ||
    fail "Copy put '$("${client[@]}" timeout 5 wl-paste -n | od -c | head -n 2)' on the clipboard, not eka LF toka"

# Another program offers lines with CR LF; pasted over the page, they come back with LF.
printf 'yksi\r\nkaksi' >"$work/offered"
"${client[@]}" wl-copy --foreground <"$work/offered" >/dev/null 2>&1 &
pids+=($!)
offered() {
    [ "$("${client[@]}" timeout 5 wl-paste -n 2>/dev/null | hex)" = "$(hex <"$work/offered")" ]
}
wait_until 10 offered || fail "wl-copy did not own the clipboard within 10 s"
keys -M ctrl -k a -k v -m ctrl
wait_until 10 copied $'yksi\nkaksi' ||
    fail "the pasted lines were copied as '$("${client[@]}" timeout 5 wl-paste -n | od -c | head -n 2)'"
echo "wayland: Copy gave LF line ends; lines pasted with CR LF came back with LF"
