# si_add_test(EXECUTABLE SOURCES... LIBS ...)
# Builds one Qt Test executable and registers it with CTest, headless. The
# runner gives no regional settings: each test sets those it depends on.
#
# The CTest name carries the subsystem, taken from the folder the test is
# registered in: platform/db/tests/tst_query -> db.query,
# forms/tests/tst_forms_numedit -> forms.numedit, tests/plugin/tst_pluginunload
# -> plugin.pluginunload. `ctest -R db.` runs one subsystem.
function(si_test_name out executable)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "^platform/" "" folder "${folder}")
    string(REGEX REPLACE "/tests$" "" folder "${folder}")
    string(REGEX REPLACE "^tests/" "" folder "${folder}")
    string(REPLACE "/" "_" flat "${folder}")
    string(REPLACE "/" "." subsystem "${folder}")
    string(REGEX REPLACE "^tst_" "" short "${executable}")
    if(short STREQUAL flat)
        set(short "")
    else()
        string(LENGTH "${flat}_" prefix_length)
        string(SUBSTRING "${short}" 0 ${prefix_length} prefix)
        if(prefix STREQUAL "${flat}_")
            string(SUBSTRING "${short}" ${prefix_length} -1 short)
        endif()
    endif()
    if(short STREQUAL "")
        set(${out} "${subsystem}" PARENT_SCOPE)
    else()
        set(${out} "${subsystem}.${short}" PARENT_SCOPE)
    endif()
endfunction()

function(si_add_test executable)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${executable} ${T_SOURCES})
    target_link_libraries(${executable} PRIVATE Qt6::Test ${T_LIBS})
    set_target_properties(${executable} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    si_test_name(name ${executable})
    add_test(NAME ${name} COMMAND ${executable})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;SUMARIO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        TIMEOUT 600)
endfunction()
