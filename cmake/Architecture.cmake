# The link check: every target built from a room links only the libraries of
# the rooms it may use (cmake/ArchitectureRules.cmake). Runs at the end of the
# top-level CMakeLists.txt and stops the configuration with the offending
# links named. The include check is the architecture.includes test.
include(${CMAKE_CURRENT_LIST_DIR}/ArchitectureRules.cmake)

function(_si_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _si_targets_below(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_si_room_of_target out_room out_is_test target)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    si_room_of(room is_test "${rel}")
    set(${out_room} "${room}" PARENT_SCOPE)
    set(${out_is_test} ${is_test} PARENT_SCOPE)
endfunction()

function(si_check_architecture)
    _si_targets_below(${CMAKE_SOURCE_DIR} targets)
    set(errors "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "UTILITY")
            continue()
        endif()
        _si_room_of_target(room is_test ${target})
        if(NOT room)
            get_target_property(dir ${target} SOURCE_DIR)
            string(APPEND errors "  ${target} (${dir}) is in no room of the table\n")
            continue()
        endif()
        set(links "")
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(items ${target} ${property})
            if(items)
                list(APPEND links ${items})
            endif()
        endforeach()
        list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
        list(REMOVE_DUPLICATES links)
        foreach(item IN LISTS links)
            if(item MATCHES "^::@" OR NOT TARGET "${item}" OR item MATCHES "::")
                continue()
            endif()
            get_target_property(imported ${item} IMPORTED)
            if(imported)
                continue()
            endif()
            _si_room_of_target(other other_is_test ${item})
            si_room_may_use(ok "${room}" ${is_test} "${other}")
            if(ok STREQUAL "PENDING")
                message(WARNING "${target} (${room}) links ${item} (${other}): "
                    "an arrow still to be taken out (SI_PENDING)")
            elseif(NOT ok)
                string(APPEND errors "  ${target} (${room}) links ${item} (${other})\n")
            endif()
        endforeach()
    endforeach()
    if(errors)
        message(FATAL_ERROR "A room links one it may not use "
            "(see cmake/ArchitectureRules.cmake and docs/ARCHITECTURE.md):\n${errors}")
    endif()
endfunction()

si_check_architecture()

add_test(NAME architecture.includes
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake)
add_test(NAME architecture.docs
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckDocs.cmake)
