# What the end-to-end scripts that drive the Windows program under Wine share, sourced with `.`
# after e2e.sh: a fresh Wine prefix in the work folder, ended with the script; the program's zip
# unpacked; windows found by title; the end of the program.

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true; cleanup' EXIT

boot_prefix() {
    timeout 120 wineboot -i >"$work/wineboot.log" 2>&1
}
# On a busy machine Wine now and then gives up on a fresh prefix within a second ("could not load
# kernel32.dll"); the same boot on a prefix made afresh goes through. Only a second failure counts.
if ! boot_prefix; then
    echo "wineboot -i failed once; trying again on a new prefix:" >&2
    cat "$work/wineboot.log" >&2
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    boot_prefix ||
        { cat "$work/wineboot.log"; fail "wineboot -i did not set up the Wine prefix within 120 s"; }
fi

# unpack_zip ZIP: unpacks the program's zip into the work folder, as a user would, and sets $folder
# to the program's folder in it.
folder=
unpack_zip() {
    mkdir "$work/unpacked"
    (cd "$work/unpacked" && cmake -E tar xf "$1")
    folder=$(echo "$work"/unpacked/vihkura-*-win64)
    [ -f "$folder/vihkura.exe" ] || fail "the zip holds no vihkura-*-win64/vihkura.exe"
}

# find_window PATTERN: sets $found to a visible window whose title matches. Wine makes and drops
# windows of its own while xdotool walks the tree, which then fails now and then; the next look
# goes on.
found=
find_window() {
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [ -n "$found" ]
}

# no_window PATTERN: whether no visible window's title matches. A look fails now and then (see
# find_window), so it takes two looks half a second apart that find none.
no_window() {
    ! find_window "$1" && sleep 0.5 && ! find_window "$1"
}

# focus_titled PATTERN NAME: waits until a visible window whose title matches has the keyboard,
# asking the window manager meanwhile to activate it, and sets $found to it; NAME says which
# window in the failure. Wine now and then replaces a window it has just shown with a new one of
# the same title, so each look finds the window afresh.
focus_titled() {
    wait_until 20 titled_window_focused "$1" || fail "$2 did not get the keyboard focus within 20 s"
}
titled_window_focused() {
    find_window "$1" || return 1
    has_focus "$found" && return 0
    xdotool windowactivate "$found" 2>/dev/null || true
    return 1
}

# focus_main_window: gives the program's main window, $window, the keyboard.
window=
focus_main_window() {
    focus_titled '^Norvelo Vihkura 99$' "the main window"
    window=$found
}

# wait_for_main_window HOW: waits for the program's main window to appear and have the keyboard;
# HOW says what started the program, for the failure.
wait_for_main_window() {
    wait_until 60 find_window '^Norvelo Vihkura 99$' ||
        fail "the main window did not appear within 60 s of $1"
    focus_main_window
}

# start_in FOLDER: starts FOLDER/vihkura.exe there as $program and waits for its main window.
program=
start_in() {
    (cd "$1" && exec wine ./vihkura.exe >>"$work/program.log" 2>&1) &
    program=$!
    pids+=("$program")
    wait_for_main_window "its start"
}

program_ended() {
    ! kill -0 "$program" 2>/dev/null
}

wait_for_end() {
    wait_until 20 program_ended || fail "the program did not end within 20 s"
}
