# Shared by the install checks: the tools a check needs (it skips without them), a scratch folder
# removed on exit, and a failure counter.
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
