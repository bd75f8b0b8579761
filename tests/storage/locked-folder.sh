#!/bin/sh
# Runs tst_windowsfiles' case of a folder that takes no new file: makes a folder holding
# vihko.vhk immutable (chattr +i, which root cannot write into either), names it to the test in
# LOCKED_FOLDER as Wine sees it, and gives the folder back afterwards.
#   locked-folder.sh EMULATOR... -- TEST.EXE     (EMULATOR... as CTest's for the Windows build)
# Exits 77 (skipped) where chattr +i cannot be done here.
set -eu
folder=$(mktemp -d)
printf 'old content' >"$folder/vihko.vhk"
trap 'chattr -i "$folder" 2>/dev/null || true; rm -rf "$folder"' EXIT
if ! chattr +i "$folder" 2>/dev/null; then
    echo "SKIPPED: chattr +i cannot be done here, so no folder refuses this user a new file"
    exit 77
fi
LOCKED_FOLDER="Z:$folder" "$@" aFolderThatTakesNoNewFileIsSavedInPlace
