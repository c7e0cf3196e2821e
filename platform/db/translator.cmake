# The SQL tokenizer and the server-dialect translator, and their tests. The
# tests build the two classes on their own so they do not wait for the driver.
set(DB_TRANSLATOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sqltokenizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/oracletranslator.cpp)

si_add_test(tst_sqltokenizer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_sqltokenizer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sqltokenizer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/dberror.cpp
    LIBS Qt6::Core)
target_include_directories(tst_sqltokenizer PRIVATE ${CMAKE_CURRENT_LIST_DIR})

si_add_test(tst_oracletranslator
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_oracletranslator.cpp
            ${DB_TRANSLATOR_SOURCES}
            ${CMAKE_CURRENT_LIST_DIR}/dberror.cpp
    LIBS Qt6::Core SQLite::SQLite3)
target_include_directories(tst_oracletranslator PRIVATE ${CMAKE_CURRENT_LIST_DIR})
