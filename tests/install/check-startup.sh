#!/usr/bin/env bash
# Starts the installed program under strace on an X server of its own and checks what the start
# reached outside the program: the settings file in its own folder and nothing else of its own;
# no printer system (no CUPS socket, no print plugin), no scan of the system's program folders
# (the registry stand-in looks there only when System Information is asked for), no other
# program started. Prints what the start did touch. Then, as a user who cannot write the program's
# folder and started from its desktop entry, checks that the settings go to the per-user data
# folder.
# Usage: tests/support/xsession --require xdotool --require wmctrl --require strace
#            --require dbus-run-session -- check-startup.sh BUILD_DIR
set -euo pipefail
build=$1

. "$(dirname "$0")/common.sh"
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop_all EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
folder=$work/program
mkdir "$folder"
cp "$prefix/bin/vihkura" "$folder/"

trace=$work/trace
# The session's bus is there as on a desktop; without one, Qt's D-Bus client would hunt the
# program folders for dbus-launch, which no desktop start does.
(cd "$folder" && exec strace -f -qq -o "$trace" \
    -e trace=open,openat,connect,execve,stat,lstat,newfstatat,statx,access,faccessat,faccessat2 \
    ./vihkura) >"$work/program.log" 2>&1 &
tracer=$!
pids+=($tracer)
window=$(await_window 20 --name '^Norvelo Vihkura 99$') ||
    { echo "FAIL: the program showed no window within 20 s"; cat "$work/program.log"; exit 1; }
program=$(xdotool getwindowpid "$window")
pids=("$program" "${pids[@]}")
# Anything done just after the window is shown counts too: the trace is read once the program
# waits for events.
wait_until 30 settled "$program" ||
    { echo "FAIL: the program did not come to wait for events within 30 s of its window"; exit 1; }
kill "$program"
# The trace is whole only once strace has ended with the program.
timeout 10 tail --pid="$tracer" -f /dev/null ||
    { echo "FAIL: strace did not end within 10 s of the program"; exit 1; }

paths() { grep -oE "$1\\([^\"]*\"[^\"]*\"" "$trace" | sed 's/.*"\(.*\)"/\1/' | sort -u; }
connects=$(grep -oE 'sun_path=@?"[^"]*"|sin6?_port=htons\([0-9]+\)' "$trace" | sort -u || true)
echo "connects: ${connects//$'\n'/, }"
if grep -qE 'cups|htons\(631\)' <<<"$connects"; then
    fail "the start talked to the printer system"
fi
if grep -q 'printsupport/' "$trace"; then
    fail "the start loaded a print plugin:"
    grep 'printsupport/' "$trace" | head -n 3
fi
system=$(grep -oE '"(/usr/local/bin|/usr/bin|/bin|/usr/sbin|/sbin)/[^"]*"' "$trace" | sort -u || true)
if [ -n "$system" ]; then
    fail "the start looked into the system's program folders: ${system//$'\n'/ }"
fi
execs=$(grep 'execve(' "$trace" | grep -vc '= -1' || true)
[ "$execs" -eq 1 ] || fail "the start ran $((execs - 1)) other programs"

# Of its own folder the start may read asetus.ini, take its lock (vihkura.lock, and
# vihkura.lock.rmlock while it takes over one left by a killed copy) and look for its desktop
# entry beside it (which tells an installed copy); Qt itself also looks there for plugin folders
# and qt.conf, which are not the program's files. The kill that ends it writes asetus.ini through
# a temporary file beside it (.vihkura-XXXXXXXX.tmp).
own=$( (grep -oE "\"$folder/[^\"]*\"" "$trace" || true) | tr -d '"' | sed "s|^$folder/||" | sort -u |
    grep -vxE 'vihkura|asetus\.ini|\.vihkura-[a-z0-9]{8}\.tmp|vihkura\.lock(\.rmlock)?|\.\./share/applications/fi\.norvelo\.Vihkura\.desktop|qt6?\.conf|platforms|platformthemes|platforminputcontexts|styles|accessible|accessiblebridge|iconengines|imageformats|xcbglintegrations|generic' || true)
if [ -n "$own" ]; then
    fail "the start touched files in its folder beyond asetus.ini and its lock: ${own//$'\n'/ }"
fi
grep -q "\"$folder/asetus.ini\"" "$trace" || fail "the start never looked for asetus.ini"

echo "trace: $(wc -l <"$trace") calls; $(paths openat | wc -l) files opened"

# A user who cannot write the installed program's folder: closing the window writes the settings
# into the per-user data folder, and nothing lands beside the program.
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null && id nobody >/dev/null 2>&1 &&
    chmod 755 "$work" && runuser -u nobody -- test -x "$prefix/bin/vihkura"; then
    home=$work/home
    mkdir -p "$home"
    chown nobody "$home"
    # The session's runtime folder is root's; nobody's is one of its own, or Qt would make one in
    # the temporary folder and leave it there.
    runtime=$work/runtime
    mkdir -m 0700 "$runtime"
    chown nobody "$runtime"
    before=$(ls -A "$prefix/bin")
    # Started from its desktop entry, as a desktop menu does, when gio is there to do it.
    launch=("$prefix/bin/vihkura")
    command -v gio >/dev/null && launch=(gio launch "$prefix/share/applications/fi.norvelo.Vihkura.desktop")
    # The session's bus belongs to root; nobody's desktop has a bus of its own.
    runuser -u nobody -- env HOME="$home" XDG_DATA_HOME= XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" \
        PATH="$prefix/bin:$PATH" \
        dbus-run-session -- "${launch[@]}" >"$work/user.log" 2>&1 &
    pids=("$!" "${pids[@]}")
    window=$(await_window 20 --name '^Norvelo Vihkura 99$') ||
        { echo "FAIL: the program showed no window to nobody within 20 s"; cat "$work/user.log"; exit 1; }
    user_run=$(xdotool getwindowpid "$window")
    pids=("$user_run" "${pids[@]}")
    echo "started as nobody by: ${launch[*]}"
    # Closed through the window manager's close request, as its close button does. Alt+F4 from
    # xdotool was now and then lost: the window had the keyboard and the program waited for
    # events, and the same keys sent again closed it.
    wait_until 30 settled "$user_run" ||
        { echo "FAIL: nobody's program did not come to wait for events within 30 s"; exit 1; }
    wmctrl -i -c "$window" || { echo "FAIL: the window manager took no close request"; exit 1; }
    timeout 10 tail --pid="$user_run" -f /dev/null ||
        { fail "the program did not end within 10 s of closing its window"; cat "$work/user.log"; }
    settings="$home/.local/share/Vihkura 99/asetus.ini"
    [ -f "$settings" ] || fail "closing the window wrote no $settings"
    [ "$(ls -A "$prefix/bin")" = "$before" ] || fail "the program wrote beside itself in $prefix/bin"
    [ -f "$settings" ] && echo "per-user settings: $(od -c "$settings" | head -n 2 | tr -s ' ' | tr '\n' ' ')"
else
    echo "SKIP (part): the per-user folder needs root, runuser and a temporary folder that nobody may" \
        "enter, to start the program as nobody"
fi

echo "failures: $failures"
[ $failures -eq 0 ]
