#!/usr/bin/env bash
# packagetree.sh SOURCE BUILD VERSION BINDIR LIBDIR
# Builds the Debian package from the build tree, checks its control fields,
# that it holds every installed path under /usr and that lintian finds no
# error in it, then unpacks it into a temporary root and runs the main job
# from there as the install test does.
set -euo pipefail
SOURCE=$(realpath "$1") BUILD=$(realpath "$2") VERSION=$3 BINDIR=$4 LIBDIR=$5

. "$(dirname "$0")/installedtree.sh"

WORK=$(mktemp -d /tmp/sumario-package.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
require_mount_namespace

(cd "$BUILD" && cpack -G DEB -B "$WORK/cpack") >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack"; }
deb=$WORK/cpack/sumario-inventario_${VERSION}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$WORK/cpack"; fail "no package $(basename "$deb")"; }

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = sumario-inventario ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$VERSION" ] || fail "Version is '$(field Version)'"
for f in Maintainer Section Description; do
    [ -n "$(field "$f")" ] || fail "no $f field"
done
# The dependencies are the binaries' own: Qt, SQLite and libpq among them.
depends=$(field Depends)
for p in libqt6widgets6 libsqlite3-0 libpq5 libc6 fonts-liberation2; do
    grep -q -E "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
for f in ./shlibs ./triggers; do
    grep -q -x -F "$f" <<<"$control" || fail "the package has no $f control file"
done

# Every installed path, in Debian's places.
contents=$(dpkg-deb --contents "$deb" | sed -E 's/^([^ ]+ +){5}//; s/ -> .*//; s|^\./|/|')
while IFS= read -r f; do
    grep -q -x -F -e "/usr/$f" -e "/usr/$f.gz" <<<"$contents" || fail "the package lacks /usr/$f"
done < <(installed_paths)
for f in /usr/share/man/man1/sumario-inventario.1.gz /usr/share/doc/sumario-inventario/copyright \
         /usr/share/doc/sumario-inventario/changelog.gz; do
    grep -q -x -F "$f" <<<"$contents" || fail "the package lacks $f"
done

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log"; fail "lintian found errors"; }
else
    echo "note: lintian is not installed; the package was not linted"
fi

# Unpacked, and run from there alone.
dpkg-deb -x "$deb" "$WORK/root"
check_installed_tree "$WORK/root/usr"
# Stripped, the library still carries the version note hosts read.
grep -q -F sumario-inventario <<<"$(readelf -n "$WORK/root/usr/$LIBDIR/libsumario_inventario.so.$VERSION")" \
    || fail "the packaged library lost its version note"
run_main_job "$WORK/root/usr/$BINDIR"
echo "the package $(basename "$deb") unpacks and runs on its own"
