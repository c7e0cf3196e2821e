# Writes the install scripts named by install.sql into a C++ source, so that
# server::installPostgres runs the same text psql would:
#   cmake -DINSTALL_SQL=.../install.sql -DOUTPUT=.../postgresscripts.cpp -P embed.cmake
# Only install.sql's "\ir FILE" lines and plain SQL are understood; a script
# that holds a psql meta-command (a line starting with a backslash) stops the
# build, since the library runs the scripts without psql.

function(si_pg_install_scripts install_sql out_var)
    get_filename_component(dir "${install_sql}" DIRECTORY)
    file(STRINGS "${install_sql}" lines)
    set(scripts)
    foreach(line IN LISTS lines)
        if(line MATCHES "^\\\\ir[ \t]+([^ \t]+)[ \t]*$")
            list(APPEND scripts "${dir}/${CMAKE_MATCH_1}")
        elseif(line MATCHES "^\\\\")
            message(FATAL_ERROR "${install_sql}: only \\ir is understood: ${line}")
        endif()
    endforeach()
    set(${out_var} ${scripts} PARENT_SCOPE)
endfunction()

# Included by server/CMakeLists.txt for the function alone.
if(NOT CMAKE_SCRIPT_MODE_FILE)
    return()
endif()

si_pg_install_scripts("${INSTALL_SQL}" scripts)
set(delimiter "KORVA_SQL_")
set(body "")
set(count 0)
foreach(script IN LISTS scripts)
    get_filename_component(name "${script}" NAME)
    file(READ "${script}" text)
    string(FIND "${text}" ")${delimiter}\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${script} holds the text )${delimiter}\"")
    endif()
    string(REGEX MATCH "(^|\n)\\\\[^\n]*" meta "${text}")
    if(meta)
        string(STRIP "${meta}" meta)
        message(FATAL_ERROR "${script}: psql meta-commands cannot run here: ${meta}")
    endif()
    string(APPEND body "    {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${INSTALL_SQL} names no script")
endif()

set(source "// Generated from server/postgres/install.sql by embed.cmake; do not edit.
#include \"server/postgresscripts_p.h\"

namespace server::pgscripts {

const Script scripts[] = {
${body}};
const int count = ${count};

} // namespace server::pgscripts
")
# Rewritten only when it changes, so an unrelated reconfigure rebuilds nothing.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL source)
    file(WRITE "${OUTPUT}" "${source}")
endif()
