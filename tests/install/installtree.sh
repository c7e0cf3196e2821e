#!/usr/bin/env bash
# installtree.sh SOURCE BUILD VERSION BINDIR LIBDIR SANITIZE CXX
# Installs the build into a temporary prefix, moves it, and runs the main job from the
# installed files alone: a clean environment, another working folder, and the
# source and build trees covered by empty folders in a mount namespace of the
# run's own. Checks the programs' versions, the libraries' run paths, the
# package files a host's build uses, and that the installed report's text is
# the build tree's.
set -euo pipefail
SOURCE=$(realpath "$1") BUILD=$(realpath "$2") VERSION=$3 BINDIR=$4 LIBDIR=$5 SANITIZE=${6:-} CXX=${7:-c++}

fail() { echo "FAIL: $*" >&2; exit 1; }

if ! unshare --mount true 2>/dev/null; then
    echo "SKIP: no mount namespace here (unshare --mount needs root or user namespaces)"
    exit 77
fi

WORK=$(mktemp -d /tmp/sumario-install.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
case "$WORK/" in "$SOURCE"/* | "$BUILD"/*) fail "the scratch folder $WORK is inside a tree it hides" ;; esac
PREFIX=$WORK/prefix
mkdir -p "$WORK/run" "$WORK/home" "$WORK/consumer"

# Installed into one prefix, then moved: the tree must not mind where it lies.
cmake --install "$BUILD" --prefix "$WORK/staged" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "cmake --install"; }
[ -d "$WORK/staged" ] || fail "cmake --install installed nothing"
mv "$WORK/staged" "$PREFIX"

# What the install puts where.
expected=(
    "$BINDIR/sumario-inventario" "$BINDIR/sumario-host"
    "$LIBDIR/libsumario_inventario.so.$VERSION" "$LIBDIR/libsumario_inventario.so.${VERSION%%.*}"
    "$LIBDIR/libsumario_inventario.so" "$LIBDIR/sumario-inventario/libkorva_ext.so"
    "$LIBDIR/pkgconfig/sumario-inventario.pc" "$LIBDIR/cmake/SumarioInventario/SumarioInventarioConfig.cmake"
    include/sumario_inventario.h include/sumario_inventario_version.h
    share/sumario-inventario/postgres/install.sql
    share/doc/sumario-inventario/README.md share/doc/sumario-inventario/DIALECT.md
    share/man/man1/sumario-inventario.1)
for f in "${expected[@]}"; do
    [ -e "$PREFIX/$f" ] || fail "not installed: $f"
done
soname=$(readelf -d "$PREFIX/$LIBDIR/libsumario_inventario.so.$VERSION" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libsumario_inventario.so.${VERSION%%.*}" ] || fail "SONAME is '$soname'"
# Every script install.sql names is installed beside it.
while read -r script; do
    [ -f "$PREFIX/share/sumario-inventario/postgres/$script" ] || fail "install.sql names $script, not installed"
done < <(sed -n 's/^\\ir[ \t]\+\([^ \t]\+\).*/\1/p' "$SOURCE/server/postgres/install.sql")

# No installed program or library looks for anything by an absolute path of
# its own: every run path is relative to the file.
while IFS= read -r -d '' f; do
    readelf -h "$f" >/dev/null 2>&1 || continue
    paths=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' | tr ':' '\n')
    while IFS= read -r p; do
        [ -z "$p" ] || [[ "$p" == '$ORIGIN'* ]] || fail "$f has the run path $p"
    done <<<"$paths"
done < <(find "$PREFIX" -type f -print0)

# The build tree's report, to compare with.
ENVIRONMENT=(HOME="$WORK/home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen TZ=America/Sao_Paulo
             LC_ALL=C.UTF-8)
for v in ASAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!v:-}" ] || ENVIRONMENT+=("$v=${!v}")
done
REPORT=(report --db demo.db --inventory 1 --basis 2 --price-table 100 --boxes)

# Runs a command from the scratch folder in a clean environment, with the
# source and build trees covered.
hidden() {
    unshare --mount --propagation private sh -c '
        for tree in "$2" "$1"; do mount -t tmpfs -o ro,size=4k sumario-hidden "$tree" || exit 99; done
        shift 2
        cd "$0" && exec env -i "$@"' "$WORK/run" "$SOURCE" "$BUILD" "${ENVIRONMENT[@]}" "$@"
}

P=$PREFIX/$BINDIR
[ "$(hidden "$P/sumario-inventario" --version)" = "sumario-inventario $VERSION" ] || fail "sumario-inventario --version"
[ "$(hidden "$P/sumario-host" --version)" = "sumario-host $VERSION" ] || fail "sumario-host --version"
hidden sh -c "test ! -e '$BUILD/bin' && test ! -e '$SOURCE/plugin'" || fail "the trees are not hidden"

hidden "$P/sumario-inventario" demo-db --out demo.db --settings sumario.ini --size small --seed 1 \
    || fail "demo-db from the installed tree"
hidden "$P/sumario-inventario" --config sumario.ini "${REPORT[@]}" --pdf installed.pdf \
    || fail "report from the installed tree"
hidden "$P/sumario-host" --config sumario.ini --close sair >"$WORK/host.out" 2>"$WORK/host.err" \
    || { cat "$WORK/host.out" "$WORK/host.err"; fail "the stand-in host on the installed plug-in"; }
grep -q . "$WORK/host.out" || { cat "$WORK/host.err"; fail "the stand-in host named no window it closed"; }
! grep -q LibExit "$WORK/host.err" || fail "the stand-in host: $(cat "$WORK/host.err")"

# The same report from the build tree.
(cd "$WORK/run" && env -i "${ENVIRONMENT[@]}" "$BUILD/$BINDIR/sumario-inventario" --config sumario.ini \
    "${REPORT[@]}" --pdf build.pdf) || fail "report from the build tree"
text() { pdftotext -layout "$1" - | grep -v -E 'Emissão:|[0-9]{2}:[0-9]{2}:[0-9]{2}'; }
diff -u <(text "$WORK/run/build.pdf") <(text "$WORK/run/installed.pdf") || fail "the installed report's text differs"
[ "$(text "$WORK/run/installed.pdf" | grep -c .)" -gt 10 ] || fail "the installed report is nearly empty"

# The embedded server's module loads into another program's SQLite and gives
# it the server's routines. A module built with the sanitizers needs their
# run-time libraries loaded first.
preload=()
if [ "$SANITIZE" = ON ]; then
    preload=(env "LD_PRELOAD=$("$CXX" -print-file-name=libasan.so) $("$CXX" -print-file-name=libubsan.so)")
fi
[ "$(hidden "${preload[@]}" sqlite3 demo.db ".load $PREFIX/$LIBDIR/sumario-inventario/libkorva_ext" \
        "select ORA_SUM(x) from (select 7 x union all select -2)")" = 5 ] || fail "the installed libkorva_ext"

# The manual page has every option and command of the command's help.
man=$(sed 's/\\-/-/g' "$PREFIX/share/man/man1/sumario-inventario.1")
help=$(hidden "$P/sumario-inventario" --help)
for word in $(grep -o -E -- '--[a-z-]+' <<<"$help" | sort -u) \
            $(sed -n '/^Commands:/,/^$/s/^  \([a-z-]\+\) .*/\1/p' <<<"$help"); do
    grep -q -F -- "$word" <<<"$man" || fail "the manual page lacks $word"
done

# A host's build finds the plug-in by pkg-config and by find_package, and
# reads the loaded library's version.
[ "$(PKG_CONFIG_PATH=$PREFIX/$LIBDIR/pkgconfig pkg-config --modversion sumario-inventario)" = "$VERSION" ] \
    || fail "pkg-config --modversion"
cflags=$(PKG_CONFIG_PATH=$PREFIX/$LIBDIR/pkgconfig pkg-config --cflags sumario-inventario)
[ "$(realpath -m "$(sed 's/^ *-I//; s/ *$//' <<<"$cflags")")" = "$PREFIX/include" ] \
    || fail "pkg-config --cflags: $cflags"
cat >"$WORK/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(SumarioInventario REQUIRED)
add_executable(consumer consumer.c plain.c)
target_link_libraries(consumer PRIVATE SumarioInventario::sumario_inventario)
set_source_files_properties(consumer.c PROPERTIES COMPILE_DEFINITIONS _GNU_SOURCE)
set_source_files_properties(plain.c PROPERTIES COMPILE_OPTIONS "-std=c99;-Wall;-Wextra;-Wpedantic;-Werror")
file(WRITE ${CMAKE_BINARY_DIR}/korva_ext.txt "${SumarioInventario_KORVA_EXT}")
CMAKE
cat >"$WORK/consumer/consumer.c" <<'C'
#include <sumario_inventario.h>
#include <stdio.h>
#include <string.h>
int plain_major(void);
int main(void)
{
    DBSyncFunction sync = DBSync; /* linked, not called */
    if (plain_major() != SUMARIO_INVENTARIO_VERSION_MAJOR)
        return 1;
    const char *loaded = sumario_inventario_loaded_version();
    printf("%s %s\n", SUMARIO_INVENTARIO_VERSION, loaded ? loaded : "none");
    return sync && loaded && strcmp(loaded, SUMARIO_INVENTARIO_VERSION) == 0 ? 0 : 1;
}
C
cat >"$WORK/consumer/plain.c" <<'C'
/* The header in strict C, without the GNU interfaces. */
#include <sumario_inventario.h>
int plain_major(void);
int plain_major(void) { return SUMARIO_INVENTARIO_VERSION_MAJOR; }
C
flags=()
[ "$SANITIZE" != ON ] || flags=(-DCMAKE_C_FLAGS=-fsanitize=address,undefined)
cmake -S "$WORK/consumer" -B "$WORK/consumer/build" -DCMAKE_PREFIX_PATH="$PREFIX" "${flags[@]}" \
    >"$WORK/consumer.log" 2>&1 || { cat "$WORK/consumer.log"; fail "find_package(SumarioInventario)"; }
cmake --build "$WORK/consumer/build" >>"$WORK/consumer.log" 2>&1 || { cat "$WORK/consumer.log"; fail "building against the package"; }
[ "$(cat "$WORK/consumer/build/korva_ext.txt")" = "$PREFIX/$LIBDIR/sumario-inventario/libkorva_ext.so" ] \
    || fail "SumarioInventario_KORVA_EXT is $(cat "$WORK/consumer/build/korva_ext.txt")"
[ "$(hidden "$WORK/consumer/build/consumer")" = "$VERSION $VERSION" ] || fail "the loaded library's version"
echo "installed tree at $PREFIX runs on its own"
