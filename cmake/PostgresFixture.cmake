# One throwaway PostgreSQL cluster for the whole test run.
#
# The test fixture.postgres.start makes a fresh cluster under the build folder
# (tools/pgcluster.sh: a Unix-domain socket only, no TCP listener) and
# fixture.postgres.stop stops it; CTest runs them before and after every test
# that needs the cluster, also when that test is picked alone with -R. A
# cluster left behind by an interrupted run is replaced by the next start.
#
# A test that needs the server is registered with si_add_pg_test (same
# arguments as si_add_test) or marked with si_requires_postgres(TEST...). It
# gets in its environment:
#   SUMARIO_PG_SOCKET   the socket directory (libpq's host)
#   SUMARIO_PG_PORT     the port (the number in the socket's file name)
#   SUMARIO_PG_USER     the superuser role, trusted over the socket
#   SUMARIO_PG_DIR      the cluster's folder, for tools/pgcluster.sh DIR
#   SUMARIO_PG_CLUSTER  the path of tools/pgcluster.sh
# Each test makes its own databases (e.g. `tools/pgcluster.sh createdb DIR
# NAME TEMPLATE`) and names them after itself, so tests run in parallel.
#
# fixture.postgres.templates (si_pg_templates) then makes, once per run, the
# template databases TestServer copies: the server objects with the role
# password, and the same with the small demo plant. A test that uses
# TestServer on PostgreSQL needs it: si_add_db_test asks for it, others say
# si_requires_server_templates(TEST...). Copying a template costs a fraction
# of a second, so every TestServer gets a database of its own.
#
# Without PostgreSQL the start fails with a message saying what to install
# (`./run build` installs it), and the tests that need it do not run.

set(SUMARIO_PG_DIR ${CMAKE_BINARY_DIR}/pg)
set(SUMARIO_PG_PORT 5432)
set(SUMARIO_PG_CLUSTER ${CMAKE_SOURCE_DIR}/tools/pgcluster.sh)

add_test(NAME fixture.postgres.start
    COMMAND bash ${SUMARIO_PG_CLUSTER} start ${SUMARIO_PG_DIR})
add_test(NAME fixture.postgres.stop
    COMMAND bash ${SUMARIO_PG_CLUSTER} stop ${SUMARIO_PG_DIR})
set_tests_properties(fixture.postgres.start PROPERTIES
    FIXTURES_SETUP postgres TIMEOUT 120 ENVIRONMENT "PGPORT=${SUMARIO_PG_PORT}")
set_tests_properties(fixture.postgres.stop PROPERTIES
    FIXTURES_CLEANUP postgres TIMEOUT 120)

add_test(NAME fixture.postgres.templates COMMAND si_pg_templates)
set_tests_properties(fixture.postgres.templates PROPERTIES
    FIXTURES_SETUP postgres_templates TIMEOUT 300)

function(si_requires_postgres)
    foreach(name IN LISTS ARGN)
        set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED postgres)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "SUMARIO_PG_SOCKET=${SUMARIO_PG_DIR}/socket"
            "SUMARIO_PG_PORT=${SUMARIO_PG_PORT}"
            "SUMARIO_PG_USER=postgres"
            "SUMARIO_PG_DIR=${SUMARIO_PG_DIR}"
            "SUMARIO_PG_CLUSTER=${SUMARIO_PG_CLUSTER}")
    endforeach()
endfunction()

function(si_requires_server_templates)
    si_requires_postgres(${ARGN})
    foreach(name IN LISTS ARGN)
        set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED postgres_templates)
    endforeach()
endfunction()

si_requires_postgres(fixture.postgres.templates)

function(si_add_pg_test executable)
    si_add_test(${executable} ${ARGN})
    si_test_name(name ${executable})
    si_requires_postgres(${name})
endfunction()

# si_add_db_test(EXECUTABLE SOURCES... LIBS ...)
# A database-facing test, run once per back end from the same source: NAME on
# SQLite and NAME.postgres on the private cluster (SUMARIO_TEST_BACKEND tells
# the test's TestServer which one).
function(si_add_db_test executable)
    si_add_test(${executable} ${ARGN})
    si_test_name(name ${executable})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "SUMARIO_TEST_BACKEND=sqlite")
    add_test(NAME ${name}.postgres COMMAND ${executable})
    set_tests_properties(${name}.postgres PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;SUMARIO_SOURCE_DIR=${CMAKE_SOURCE_DIR};SUMARIO_TEST_BACKEND=postgres"
        TIMEOUT 600)
    si_requires_server_templates(${name}.postgres)
endfunction()

# si_add_plant_session_tests(TEST)
# TEST (already added, on PostgreSQL) once more under a plant's session of
# unusual but legal settings (tests/support/testserver.cpp lists them): as the
# database's defaults (TEST.database) and as the host's own session on the
# connection it hands over (TEST.host).
function(si_add_plant_session_tests test)
    get_test_property(${test} ENVIRONMENT environment)
    get_test_property(${test} WORKING_DIRECTORY directory)
    foreach(where database host)
        add_test(NAME ${test}.${where} COMMAND ${ARGN})
        set_tests_properties(${test}.${where} PROPERTIES
            ENVIRONMENT "${environment};SUMARIO_PG_SESSION=${where}" TIMEOUT 600)
        if(directory)
            set_tests_properties(${test}.${where} PROPERTIES WORKING_DIRECTORY "${directory}")
        endif()
        si_requires_server_templates(${test}.${where})
    endforeach()
endfunction()
