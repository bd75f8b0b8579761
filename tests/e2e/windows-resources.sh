#!/usr/bin/env bash
# What Windows shows of vihkura.exe, as the zip carries it: the resource section holds an icon
# group (the program's own icon at 16, 32 and 48 pixels, from icons/), a version block whose
# product name and version are those --version prints (and About shows), and a manifest that
# names Windows 10 and 11, asks for long paths and leaves the code page the system's.
# Usage: tests/support/xsession --require wine --require wineboot --require wineserver
#            --require wrestool --require icotool -- windows-resources.sh ZIP OBJDUMP WINDRES
set -euo pipefail

zip=$1 objdump=$2 windres=$3
. "$(dirname "$0")/../support/e2e.sh"
. "$(dirname "$0")/../support/wine-e2e.sh"

unpack_zip "$zip"
program=$folder/vihkura.exe

# The resource types at the top of the section: 14 an icon group, 16 a version block, 24 a
# manifest.
"$objdump" -p "$program" >"$work/headers.txt"
types=$(sed -n '/The .rsrc Resource Directory section/,$p' "$work/headers.txt" |
    sed -n 's/^0[0-9a-f][0-9a-f]   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')
for type in e:'an icon group' 10:'a version block' 18:'a manifest'; do
    [[ " $types" == *" ${type%%:*} "* ]] ||
        fail "the resource section holds no ${type#*:} (resource types: $types)"
done

# The icon group is the program's icon at the sizes of icons/.
(cd "$work" && wrestool -x -t 14 -o icon.ico "$program") ||
    fail "wrestool could not take out the icon"
sizes=$(icotool -l "$work/icon.ico" |
    sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n | tr '\n' ' ')
[ "$sizes" = "16x16 32x32 48x48 " ] || fail "the icon holds the sizes '$sizes', not 16, 32 and 48"
for size in 16 32 48; do
    icotool -x -w "$size" -o "$work/icon-$size.png" "$work/icon.ico"
    [ -s "$work/icon-$size.png" ] || fail "the icon's $size-pixel image could not be taken out"
done

# The version block says what --version says.
"$windres" -J coff -O rc -i "$program" >"$work/resources.rc"
value() {
    sed -n "s/^ *VALUE \"$1\", L\?\"\(.*\)\"\$/\1/p" "$work/resources.rc"
}
version=$(cd "$(dirname "$program")" && timeout 60 wine ./vihkura.exe --version 2>/dev/null |
    tr -d '\r')
[ -n "$version" ] || fail "vihkura.exe --version printed nothing"
[ "$(value ProductName) $(value ProductVersion)" = "$version" ] ||
    fail "the version block names '$(value ProductName) $(value ProductVersion)'," \
        "--version '$version'"
[ "$(value FileVersion)" = "${version##* }" ] ||
    fail "the file version is '$(value FileVersion)', --version says '${version##* }'"
[ "$(value FileDescription)" = "${version% *}" ] ||
    fail "the file description is '$(value FileDescription)', not the product name"
[[ $(value LegalCopyright) == 'Copyright \251 '[0-9][0-9][0-9][0-9]' Norvelo' ]] ||
    fail "the copyright reads '$(value LegalCopyright)'"
numbers=${version##* }
grep -q "^ FILEVERSION ${numbers//./, }, 0\$" "$work/resources.rc" ||
    fail "the numeric file version is not ${numbers//./, }, 0"

# The manifest, as Windows reads it.
manifest=$(sed -n '/^1 24 \/\* RT_MANIFEST \*\//,/^END/p' "$work/resources.rc")
[ -n "$manifest" ] || fail "the manifest could not be read back"
for wanted in 'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""' \
    '>true</longPathAware>' 'requestedExecutionLevel level=""asInvoker""'; do
    [[ $manifest == *"$wanted"* ]] || fail "the manifest lacks $wanted"
done
[[ $manifest != *activeCodePage* ]] || fail "the manifest sets a code page of its own"

echo "PASS: vihkura.exe carries its icon at 16, 32 and 48 pixels, a version block that says" \
    "'$version' as --version does, and a manifest for Windows 10 and 11 with long paths"
