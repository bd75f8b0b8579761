# Shared by the install checks: the tools a check needs (it skips without them), a scratch folder
# removed on exit, a failure counter, the Debian package of the build and a check that a program
# starts.
skip=77
require_tools() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (scripts/install-deps test installs it)"
            exit $skip
        fi
    done
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Builds the Debian package of build directory $1 into the scratch folder and sets deb to it.
build_deb() {
    (cd "$work" && cpack -G DEB --config "$1/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
        { cat "$work/cpack.log"; exit 1; }
    deb=$(find "$work/out" -maxdepth 1 -name '*.deb' | head -n 1)
    [ -n "$deb" ] || { echo "FAIL: cpack made no .deb"; cat "$work/cpack.log"; exit 1; }
    echo "package: $(basename "$deb")"
}

. "$(dirname "${BASH_SOURCE[0]}")/../support/waits.sh"

# check_start NAME PROGRAM: starts PROGRAM on the offscreen platform with the scratch folder as
# its home; it has started once it waits for events, within 30 s, instead of ending. Stops it
# then. NAME says which program in the failure.
check_start() {
    local name=$1 pid status=0
    HOME=$work QT_QPA_PLATFORM=offscreen "$2" >"$work/run.log" 2>&1 &
    pid=$!
    if wait_until 30 settled "$pid"; then
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        return
    fi
    if running "$pid"; then
        fail "$name did not come to wait for events within 30 s"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    else
        wait "$pid" || status=$?
        fail "$name ended with status $status as it started"
    fi
    cat "$work/run.log"
}

# running_program PROGRAM: whether a process runs PROGRAM (a full path); sets `launched` to it.
running_program() {
    local process
    for process in /proc/[0-9]*; do
        if [ "$(readlink "$process/exe" 2>/dev/null)" = "$1" ]; then
            launched=${process#/proc/}
            return 0
        fi
    done
    return 1
}

gone() {
    ! running "$1"
}

# check_launch NAME PROGRAM COMMAND...: runs COMMAND, which starts PROGRAM (a full path) as a
# desktop does and returns (gio launch, gio open); PROGRAM has started once it waits for events,
# within 30 s. Ends it then. NAME says what started it in the failure.
check_launch() {
    local name=$1 program=$2 launched=
    shift 2
    if ! "$@" >"$work/launch.log" 2>&1; then
        fail "$name failed"
        cat "$work/launch.log"
        return
    fi
    if ! wait_until 30 running_program "$program"; then
        fail "$name started no $program within 30 s"
        cat "$work/launch.log"
        return
    fi
    wait_until 30 settled "$launched" ||
        fail "$name: $program did not come to wait for events within 30 s"
    kill "$launched" 2>/dev/null || true
    wait_until 10 gone "$launched" || fail "$name: $program did not end within 10 s of SIGTERM"
}
