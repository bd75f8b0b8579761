#!/usr/bin/env bash
# Builds the Debian package from the build tree and has lintian, Debian's own package checker,
# look at it with its pedantic checks: no error and no warning may remain. What it still says
# (information and pedantic notes) is printed.
# Usage: check-lintian.sh BUILD_DIR
set -euo pipefail
build=$1

. "$(dirname "$0")/common.sh"
require_tools cpack lintian
build_deb "$build"

status=0
# lintian's own temporary files go in the scratch folder, removed with it.
TMPDIR=$work lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning "$deb" \
    >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
tags=$(grep -cE '^[EWIPX]: ' "$work/lintian.log" || true)
echo "lintian: $tags tags, status $status"
if grep -qE '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports errors or warnings"
elif [ $status -ne 0 ]; then
    fail "lintian ended with status $status"
fi
[ $failures -eq 0 ]
