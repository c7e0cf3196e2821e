# The rooms of the house and what each may use, read by the link check
# (Architecture.cmake, at configure time) and by the include check
# (CheckIncludes.cmake, the architecture.includes test). A room is a folder;
# a folder below a room belongs to it unless it is a room of its own. Each
# room's tests may use what the room may use, plus the shared test support.
# The list says what a room uses directly; what it reaches through those is
# allowed by their own lines. docs/ARCHITECTURE.md draws the same table.

set(SI_PLATFORM_ROOMS
    platform/i18n platform/base platform/numeric platform/regional platform/db
    platform/report platform/xlsx platform/office platform/app)
set(SI_ROOMS ${SI_PLATFORM_ROOMS} platform/db/sqlite platform/db/postgres
    server data forms search errors reports plugin host bench tests fuzz)

set(SI_USES_platform/i18n "")
set(SI_USES_platform/base platform/i18n)
set(SI_USES_platform/numeric "")
set(SI_USES_platform/regional platform/base)
# The database core: no back end, no server.
set(SI_USES_platform/db platform/base platform/i18n platform/numeric platform/regional)
# A back end: the core below it, nothing above.
set(SI_USES_platform/db/sqlite platform/db platform/base platform/i18n platform/numeric
    platform/regional)
set(SI_USES_platform/db/postgres platform/db platform/base platform/i18n platform/numeric
    platform/regional)
set(SI_USES_platform/report platform/db platform/base platform/i18n platform/numeric
    platform/regional)
set(SI_USES_platform/xlsx platform/db platform/base platform/i18n platform/numeric
    platform/regional)
set(SI_USES_platform/office platform/xlsx platform/db platform/base platform/i18n
    platform/numeric platform/regional)
set(SI_USES_platform/app platform/base platform/i18n platform/regional)
# The server emulation sits beside the top: it gives the back end its set-up.
set(SI_USES_server platform/db/sqlite platform/db/postgres platform/db platform/base platform/i18n
    platform/numeric platform/regional)
set(SI_USES_data ${SI_PLATFORM_ROOMS})
set(SI_USES_forms ${SI_PLATFORM_ROOMS} data)
set(SI_USES_search ${SI_PLATFORM_ROOMS} data)
set(SI_USES_errors ${SI_PLATFORM_ROOMS} data forms)
set(SI_USES_reports ${SI_PLATFORM_ROOMS} data forms search)
# The top: the wiring, the programs, the benchmark and the cross-cutting tests
# may use every room.
set(SI_USES_plugin ALL)
set(SI_USES_host ALL)
set(SI_USES_bench ALL)
set(SI_USES_tests ALL)
# The fuzz targets sit at the top too. Like a library's own tests they look
# inside: they may include any room's private headers (name_p.h).
set(SI_USES_fuzz ALL)
set(SI_SEES_PRIVATE fuzz)

# Arrows the table forbids that are still being taken out, as ROOM:OTHER
# pairs: reported as warnings by both checks instead of failing them. Empty
# when the house is in order.
set(SI_PENDING "")

# The back end's own tests open databases with the server's objects.
set(SI_TEST_USES_platform/db/sqlite server)

# si_room_of(OUT PATH): the room of a path relative to the source tree, and
# whether it is test code (a tests/ folder inside the room).
function(si_room_of out_room out_is_test path)
    set(best "")
    foreach(room IN LISTS SI_ROOMS)
        string(LENGTH "${room}" n)
        string(LENGTH "${best}" nbest)
        if((path STREQUAL room OR path MATCHES "^${room}/") AND n GREATER nbest)
            set(best "${room}")
        endif()
    endforeach()
    set(is_test FALSE)
    if(best AND NOT best STREQUAL "tests")
        string(LENGTH "${best}" n)
        string(SUBSTRING "${path}/" ${n} -1 rest)
        if(rest MATCHES "^/tests/")
            set(is_test TRUE)
        endif()
    endif()
    set(${out_room} "${best}" PARENT_SCOPE)
    set(${out_is_test} ${is_test} PARENT_SCOPE)
endfunction()

# si_room_may_use(OUT ROOM IS_TEST OTHER)
function(si_room_may_use out room is_test other)
    set(ok FALSE)
    if(other STREQUAL room OR "ALL" IN_LIST SI_USES_${room} OR other IN_LIST SI_USES_${room})
        set(ok TRUE)
    elseif(is_test AND (other STREQUAL "tests" OR other IN_LIST SI_TEST_USES_${room}))
        set(ok TRUE)
    elseif("${room}:${other}" IN_LIST SI_PENDING)
        set(ok PENDING)
    endif()
    set(${out} ${ok} PARENT_SCOPE)
endfunction()
