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

. "$(dirname "$0")/installedtree.sh"

WORK=$(mktemp -d /tmp/sumario-install.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
require_mount_namespace
PREFIX=$WORK/prefix
mkdir -p "$WORK/consumer"

# Installed into one prefix, then moved: the tree must not mind where it lies.
cmake --install "$BUILD" --prefix "$WORK/staged" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "cmake --install"; }
[ -d "$WORK/staged" ] || fail "cmake --install installed nothing"
mv "$WORK/staged" "$PREFIX"

check_installed_tree "$PREFIX"
[ -f "$PREFIX/share/man/man1/sumario-inventario.1" ] || fail "not installed: share/man/man1/sumario-inventario.1"
P=$PREFIX/$BINDIR
run_main_job "$P"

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
# The example host, built from its installed sources against the installed
# kit: it loads the plug-in on its own sqlite3 *, with the server's module
# loaded into it, opens the report and unloads it; a failing export reaches
# it as the error's text, not as an end of the program.
cp -r "$PREFIX/share/doc/sumario-inventario/examples/host" "$WORK/example"
example_flags=()
[ "$SANITIZE" != ON ] || example_flags=(-DCMAKE_C_FLAGS=-fsanitize=address,undefined
                                        -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined)
cmake -S "$WORK/example" -B "$WORK/example/build" -DCMAKE_PREFIX_PATH="$PREFIX" "${example_flags[@]}" \
    >"$WORK/example.log" 2>&1 \
    && cmake --build "$WORK/example/build" >>"$WORK/example.log" 2>&1 \
    || { cat "$WORK/example.log"; fail "building the example host from the installed kit"; }
role_password=$(sed -n 's/^role_password="\?\([^"]*\)"\?.*/\1/p' "$WORK/run/sumario.ini")
example=(env SUMARIO_CONFIG=sumario.ini "$WORK/example/build/example-host" --modeless demo.db KORVA_USER)
hidden "${example[@]}" "$role_password" >"$WORK/example.out" 2>"$WORK/example.err" \
    || { cat "$WORK/example.out" "$WORK/example.err"; fail "the example host"; }
[ "$(cat "$WORK/example.out")" = "example-host: the report was opened modeless" ] \
    || { cat "$WORK/example.out" "$WORK/example.err"; fail "the example host did not open the report"; }
! grep -q LibExit "$WORK/example.err" || fail "the example host: $(cat "$WORK/example.err")"
sed 's/^driver=.*/driver="NOSUCH"/' "$WORK/run/sumario.ini" >"$WORK/run/nosuch.ini"
status=0
hidden env SUMARIO_CONFIG=nosuch.ini "$WORK/example/build/example-host" --modeless demo.db KORVA_USER \
    "$role_password" >"$WORK/example.out" 2>"$WORK/example.err" || status=$?
[ "$status" = 1 ] && grep -q -F 'example-host: DBSync: The settings name the database driver "NOSUCH"' "$WORK/example.err" \
    || { cat "$WORK/example.out" "$WORK/example.err"; fail "the example host on a failing DBSync (status $status)"; }
hidden "${example[@]}" WRONG0123456789 >"$WORK/example.out" 2>"$WORK/example.err" && fail "a wrong role password passed"
grep -q -F "ORA-01979" "$WORK/example.err" || { cat "$WORK/example.err"; fail "the example host on a wrong role password"; }

echo "installed tree at $PREFIX runs on its own"
