# Renders the screenshots twice, on two clocks whose calendar days never
# agree (UTC-12 and UTC+14), and fails when any picture differs: the
# committed pictures then change only when the windows or the report do.
#   cmake -DPROGRAM=sumario-screenshots -DWORK=DIR -P samescreenshots.cmake
file(REMOVE_RECURSE "${WORK}")
set(zones "Etc/GMT+12" "Etc/GMT-14")
set(runs "")
foreach(zone IN LISTS zones)
    string(MAKE_C_IDENTIFIER "${zone}" run)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env TZ=${zone} QT_QPA_PLATFORM=offscreen
                ${PROGRAM} --out ${WORK}/${run}
        RESULT_VARIABLE status OUTPUT_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} failed in the time zone ${zone}: ${status}")
    endif()
    list(APPEND runs ${run})
endforeach()
list(GET runs 0 first)
list(GET runs 1 second)
file(GLOB pictures RELATIVE ${WORK}/${first} ${WORK}/${first}/*.png)
if(NOT pictures)
    message(FATAL_ERROR "${PROGRAM} wrote no pictures")
endif()
set(differing "")
foreach(picture IN LISTS pictures)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${first}/${picture}
                ${WORK}/${second}/${picture}
        RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
        list(APPEND differing ${picture})
    endif()
endforeach()
if(differing)
    message(FATAL_ERROR "pictures that change with the day they are rendered: ${differing}")
endif()
file(REMOVE_RECURSE "${WORK}")
