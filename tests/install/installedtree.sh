# installedtree.sh: what the install test and the package test both check of
# an installed tree, sourced by each. The caller sets SOURCE, BUILD, VERSION,
# BINDIR, LIBDIR and WORK (a scratch folder outside both trees, removed by the
# caller) before it calls these.

fail() { echo "FAIL: $*" >&2; exit 1; }

# The hidden runs need a mount namespace of their own; their environment is
# this clean one.
require_mount_namespace() {
    if ! unshare --mount true 2>/dev/null; then
        echo "SKIP: no mount namespace here (unshare --mount needs root or user namespaces)"
        exit 77
    fi
    case "$WORK/" in "$SOURCE"/* | "$BUILD"/*) fail "the scratch folder $WORK is inside a tree it hides" ;; esac
    mkdir -p "$WORK/run" "$WORK/home"
    ENVIRONMENT=(HOME="$WORK/home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen TZ=America/Sao_Paulo
                 LC_ALL=C.UTF-8)
    local v
    for v in ASAN_OPTIONS UBSAN_OPTIONS; do
        [ -z "${!v:-}" ] || ENVIRONMENT+=("$v=${!v}")
    done
}

# What the install puts where, relative to the prefix.
installed_paths() {
    printf '%s\n' \
        "$BINDIR/sumario-inventario" "$BINDIR/sumario-host" \
        "$LIBDIR/libsumario_inventario.so.$VERSION" "$LIBDIR/libsumario_inventario.so.${VERSION%%.*}" \
        "$LIBDIR/libsumario_inventario.so" "$LIBDIR/sumario-inventario/libkorva_ext.so" \
        "$LIBDIR/pkgconfig/sumario-inventario.pc" "$LIBDIR/cmake/SumarioInventario/SumarioInventarioConfig.cmake" \
        include/sumario_inventario.h include/sumario_inventario_version.h \
        share/sumario-inventario/postgres/install.sql \
        share/doc/sumario-inventario/README.md share/doc/sumario-inventario/DIALECT.md \
        share/doc/sumario-inventario/examples/host/CMakeLists.txt \
        share/doc/sumario-inventario/examples/host/example_host.c
    # Every script install.sql names is installed beside it.
    sed -n 's/^\\ir[ \t]\+\([^ \t]\+\).*/share\/sumario-inventario\/postgres\/\1/p' \
        "$SOURCE/server/postgres/install.sql"
}

# The tree under PREFIX holds every installed path (a package may compress
# the documents and the manual page), the library's SONAME carries the major
# number, and no program or library looks for anything by an absolute path of
# its own: every run path is relative to the file.
check_installed_tree() {
    local prefix=$1 f
    while IFS= read -r f; do
        [ -e "$prefix/$f" ] || [ -e "$prefix/$f.gz" ] || fail "not installed: $f"
    done < <(installed_paths)
    [ -e "$prefix/share/man/man1/sumario-inventario.1" ] || [ -e "$prefix/share/man/man1/sumario-inventario.1.gz" ] \
        || fail "not installed: the manual page"
    local soname
    soname=$(readelf -d "$prefix/$LIBDIR/libsumario_inventario.so.$VERSION" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = "libsumario_inventario.so.${VERSION%%.*}" ] || fail "SONAME is '$soname'"
    local paths p
    while IFS= read -r -d '' f; do
        readelf -h "$f" >/dev/null 2>&1 || continue
        paths=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' | tr ':' '\n')
        while IFS= read -r p; do
            [ -z "$p" ] || [[ "$p" == '$ORIGIN'* ]] || fail "$f has the run path $p"
        done <<<"$paths"
    done < <(find "$prefix" -type f -print0)
}

# Runs a command from the scratch folder in a clean environment, with the
# source and build trees covered by empty folders.
hidden() {
    unshare --mount --propagation private sh -c '
        for tree in "$2" "$1"; do mount -t tmpfs -o ro,size=4k sumario-hidden "$tree" || exit 99; done
        shift 2
        cd "$0" && exec env -i "$@"' "$WORK/run" "$SOURCE" "$BUILD" "${ENVIRONMENT[@]}" "$@"
}

# The report's text without the lines that hold the moment of the run.
pdf_text() { pdftotext -layout "$1" - | grep -v -E 'Emissão:|[0-9]{2}:[0-9]{2}:[0-9]{2}'; }

# The main job from the programs of BIN (a folder of the installed tree)
# alone: the versions, demo-db, the report to PDF, the stand-in host opening
# the installed plug-in modal and closing it; the report's text must be the
# build tree's. Leaves demo.db and sumario.ini in $WORK/run.
run_main_job() {
    local bin=$1
    local report=(report --db demo.db --inventory 1 --basis 2 --price-table 100 --boxes)
    [ "$(hidden "$bin/sumario-inventario" --version)" = "sumario-inventario $VERSION" ] || fail "sumario-inventario --version"
    [ "$(hidden "$bin/sumario-host" --version)" = "sumario-host $VERSION" ] || fail "sumario-host --version"
    hidden sh -c "test ! -e '$BUILD/bin' && test ! -e '$SOURCE/plugin'" || fail "the trees are not hidden"

    hidden "$bin/sumario-inventario" demo-db --out demo.db --settings sumario.ini --size small --seed 1 \
        || fail "demo-db from the installed tree"
    hidden "$bin/sumario-inventario" --config sumario.ini "${report[@]}" --pdf installed.pdf \
        || fail "report from the installed tree"
    hidden "$bin/sumario-host" --config sumario.ini --close sair >"$WORK/host.out" 2>"$WORK/host.err" \
        || { cat "$WORK/host.out" "$WORK/host.err"; fail "the stand-in host on the installed plug-in"; }
    grep -q . "$WORK/host.out" || { cat "$WORK/host.err"; fail "the stand-in host named no window it closed"; }
    ! grep -q LibExit "$WORK/host.err" || fail "the stand-in host: $(cat "$WORK/host.err")"

    # The same report from the build tree.
    (cd "$WORK/run" && env -i "${ENVIRONMENT[@]}" "$BUILD/$BINDIR/sumario-inventario" --config sumario.ini \
        "${report[@]}" --pdf build.pdf) || fail "report from the build tree"
    diff -u <(pdf_text "$WORK/run/build.pdf") <(pdf_text "$WORK/run/installed.pdf") \
        || fail "the installed report's text differs"
    [ "$(pdf_text "$WORK/run/installed.pdf" | grep -c .)" -gt 10 ] || fail "the installed report is nearly empty"
}
