# The fuzz targets: si_add_fuzzer(NAME LIBS <libraries>...)
#
# A target is one file fuzz/NAME_fuzz.cpp defining
#   extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
# (and, when it needs set-up, LLVMFuzzerInitialize). Its seed corpus is
# fuzz/corpus/NAME/; an optional dictionary is fuzz/NAME.dict.
#
# Normal build: the target is linked with the replay main (fuzz/replaymain.cpp)
# into the CTest test fuzz.NAME, which runs every file of the seed corpus once,
# so an input that once failed stays a regression test.
#
# Fuzz build (-DSUMARIO_FUZZ=ON, clang): the target is linked with libFuzzer
# into bin/NAME_fuzz; `./run fuzz NAME SECONDS` runs it.
set(SI_FUZZ_TARGETS "" CACHE INTERNAL "")

function(si_add_fuzzer name)
    cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}_fuzz.cpp)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "si_add_fuzzer(${name}): ${source} is missing")
    endif()
    if(NOT IS_DIRECTORY ${corpus})
        message(FATAL_ERROR "si_add_fuzzer(${name}): the seed corpus ${corpus} is missing")
    endif()
    set(executable ${name}_fuzz)
    if(SUMARIO_FUZZ)
        add_executable(${executable} ${source})
        target_link_options(${executable} PRIVATE -fsanitize=fuzzer)
        set_target_properties(${executable} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
        add_dependencies(fuzzers ${executable})
    else()
        add_executable(${executable} ${source} ${CMAKE_CURRENT_SOURCE_DIR}/replaymain.cpp)
        set_target_properties(${executable} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        add_test(NAME fuzz.${name} COMMAND ${executable} ${corpus})
        set_tests_properties(fuzz.${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;SUMARIO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
            TIMEOUT 600)
    endif()
    target_link_libraries(${executable} PRIVATE ${F_LIBS})
    target_include_directories(${executable} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
    set(SI_FUZZ_TARGETS ${SI_FUZZ_TARGETS} ${name} CACHE INTERNAL "")
endfunction()
