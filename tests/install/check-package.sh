#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as dpkg sees it: its control
# fields, the Qt libraries it depends on, the files it holds, and that it installs into a scratch
# root with its own dpkg database, that the installed program finds every library it needs, and
# that apt resolves its dependencies.
# Usage: check-package.sh BUILD_DIR
set -euo pipefail
build=$1

. "$(dirname "$0")/common.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps file readelf
build_deb "$build"

field() { dpkg-deb -f "$deb" "$1"; }

[ "$(field Package)" = vihkura ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.0.0 ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = editors ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
grep -q 'twenty pages of plain text' <<<"$(field Description)" || fail "Description is '$(field Description)'"
depends=$(field Depends)
echo "Depends: $depends"
names=$(echo "$depends" | tr ',|' '\n\n' | awk '{print $1}')
for lib in libqt6core6 libqt6gui6 libqt6network6 libqt6widgets6 libqt6printsupport6 libc6 libstdc++6; do
    grep -qxF "$lib" <<<"$names" || fail "Depends does not name $lib"
done
# Qt's own dialogs speak Finnish through Qt's translations, which the program can do without.
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends is '$(field Recommends)'"

dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sort >"$work/contents"
sort >"$work/expected" <<'LIST'
./usr/bin/vihkura
./usr/share/applications/fi.norvelo.Vihkura.desktop
./usr/share/doc/vihkura/changelog.gz
./usr/share/doc/vihkura/copyright
./usr/share/icons/hicolor/16x16/apps/vihkura.png
./usr/share/icons/hicolor/32x32/apps/vihkura.png
./usr/share/icons/hicolor/48x48/apps/vihkura.png
./usr/share/icons/hicolor/scalable/apps/vihkura.svg
./usr/share/man/man1/vihkura.1.gz
./usr/share/metainfo/fi.norvelo.Vihkura.metainfo.xml
./usr/share/mime/packages/fi.norvelo.Vihkura.xml
LIST
# Exactly these: nothing missing, and nothing of the build or test tree slipped in.
if ! diff -u "$work/expected" "$work/contents"; then
    fail "the package's files differ from the list above"
fi

# A scratch root with an empty dpkg database: the dependencies are not there, so only they are
# forced; everything else must install as on a real system.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root --force-script-chrootless \
    --install "$deb" >"$work/dpkg.log" 2>&1 || { fail "dpkg --install failed"; cat "$work/dpkg.log"; }
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Status}' vihkura)" = installed ] ||
    fail "dpkg does not list vihkura as installed in the scratch root"
# The menu entry names the program where the package puts it, not where it was put together.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/fi.norvelo.Vihkura.desktop" 2>/dev/null || true)
[ "$exec_line" = "/usr/bin/vihkura %f" ] || fail "the package's entry has Exec '$exec_line'"
if [ -x "$root/usr/bin/vihkura" ]; then
    if readelf -d "$root/usr/bin/vihkura" | grep -qE 'R(UN)?PATH'; then
        fail "the installed program carries a library search path:"
        readelf -d "$root/usr/bin/vihkura" | grep -E 'R(UN)?PATH'
    fi
    if ldd "$root/usr/bin/vihkura" | grep -q 'not found'; then
        fail "the installed program misses libraries:"
        ldd "$root/usr/bin/vihkura" | grep 'not found'
    fi
    check_start "the installed program" "$root/usr/bin/vihkura"
else
    fail "the scratch root has no executable usr/bin/vihkura"
fi

# On this machine apt must find every dependency, as it would on a Debian 12 system.
if command -v apt-get >/dev/null; then
    apt-get install --simulate -q "$deb" >"$work/apt.log" 2>&1 ||
        { fail "apt-get cannot resolve the package's dependencies"; cat "$work/apt.log"; }
fi

echo "package files: $(wc -l <"$work/contents"), failures: $failures"
[ $failures -eq 0 ]
