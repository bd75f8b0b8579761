#!/bin/sh
# Builds registrycheck.exe with the MinGW cross compiler, stores its values in the registry of a
# fresh Wine prefix and runs it there. Exits 77 (skipped) when the cross compiler or Wine is
# missing: scripts/install-deps windows installs them.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)

for tool in x86_64-w64-mingw32-g++ wine wineboot wineserver; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: the Windows registry test needs $tool (scripts/install-deps windows)"
        exit 77
    fi
done

work=$(mktemp -d)
# Wine keeps its server's folder in the temporary folder and leaves it there: it goes in work.
export TMPDIR="$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# within SECONDS WHAT COMMAND...: runs COMMAND with a deadline, so that a Wine that hangs says
# where; the failure goes to the test's own output (3) even when COMMAND's output is sent away.
exec 3>&1
within() {
    seconds=$1 what=$2
    shift 2
    status=0
    timeout "$seconds" "$@" || status=$?
    if [ "$status" -eq 124 ]; then
        echo "FAIL: $what did not finish within $seconds s" >&3
        exit 1
    fi
    return "$status"
}

x86_64-w64-mingw32-g++ -std=c++20 -static -O1 -Wall -Wextra -Werror \
    -I"$root" \
    "$root/tests/platform/windows/registrycheck.cpp" "$root/about/getkeyvalue.cpp" \
    "$root/platform/winregistry.cpp" -ladvapi32 -o "$work/registrycheck.exe"

within 120 "setting up the Wine prefix (wineboot -i)" wineboot -i >"$work/wineboot.log" 2>&1 ||
    { echo "FAIL: wineboot -i could not set up the Wine prefix"; cat "$work/wineboot.log"; exit 1; }

key='HKLM\Software\VihkuraTest'
add() {
    within 30 "storing $2 (wine reg add)" wine reg add "$key" /f "$@" >/dev/null 2>&1 ||
        { echo "could not store $2"; exit 1; }
}
add /v Text /t REG_SZ /d 'C:\Tools\info.exe'
add /v EmptyText /t REG_SZ /d ''
add /v Number /t REG_DWORD /d 26
add /v Zero /t REG_DWORD /d 0
add /v TopBit /t REG_DWORD /d 0x80000000
add /v AllBits /t REG_DWORD /d 0xffffffff
add /v Binary /t REG_BINARY /d 010203
add /v NoData /t REG_BINARY /d ''
add /v Chars1023 /t REG_SZ /d "$(printf '%01023d' 0 | tr 0 x)"
add /v Chars1024 /t REG_SZ /d "$(printf '%01024d' 0 | tr 0 x)"

within 30 "registrycheck.exe" wine "$work/registrycheck.exe"
