# Waits for the shell scripts of the tests and of scripts/, sourced with `.`: each checks a
# condition that can be false, gives up after a deadline and leaves it to the caller to say what
# it waited for.

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds (status 0) or SECONDS
# have passed (status 1).
wait_until() {
    local seconds=$1 started=$SECONDS
    shift
    until "$@"; do
        [ $((SECONDS - started)) -lt "$seconds" ] || return 1
        sleep 0.1
    done
}

# has_focus WINDOW: whether the X server sends the keyboard to WINDOW.
has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# running PID: whether process PID is there and has not ended (a process that has ended stays
# listed until its parent has read its status).
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    # The state follows the command name, which may hold spaces; Z is an ended process.
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# cpu_ticks PID: the processor time that process PID has used, all its threads together.
cpu_ticks() {
    local stat fields
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    # The fields after the command name, which may hold spaces: utime is the 12th, stime the 13th.
    read -r -a fields <<<"${stat##*) }"
    echo "$((fields[11] + fields[12]))"
}

# settled PID: whether process PID has done all it had to do and waits for events: its main
# thread sleeps in poll, select or epoll and the process has used no processor time for half a
# second. A process that has ended has not settled.
settled() {
    local before after
    before=$(cpu_ticks "$1") || return 1
    sleep 0.5
    after=$(cpu_ticks "$1") || return 1
    [ "$before" = "$after" ] && grep -qE 'poll|select' "/proc/$1/wchan" 2>/dev/null
}

# window_shown SEARCH-ARGUMENT...: whether `xdotool search --onlyvisible` with these arguments
# finds a window; sets `shown` to the first it finds. Needs xdotool.
window_shown() {
    shown=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1) && [ -n "$shown" ]
}

# await_window SECONDS SEARCH-ARGUMENT...: prints the first window that `xdotool search
# --onlyvisible` with these arguments finds within SECONDS (status 1 when none did). A search
# fails (BadWindow, the same status as "not found") when a window it looks at goes away
# meanwhile, which `xdotool search --sync` takes as the end of its wait; this one asks again
# until its deadline.
await_window() {
    local seconds=$1 shown=
    shift
    wait_until "$seconds" window_shown "$@" || return 1
    echo "$shown"
}
