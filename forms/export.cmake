# The export dialog and the print form's spreadsheet exports, with the
# spreadsheet writer and the office programs they use.
if(NOT TARGET sixlsx)
    add_subdirectory(${CMAKE_SOURCE_DIR}/platform/xlsx ${CMAKE_BINARY_DIR}/platform/xlsx)
endif()
if(NOT TARGET sioffice)
    add_subdirectory(${CMAKE_SOURCE_DIR}/platform/office ${CMAKE_BINARY_DIR}/platform/office)
endif()

target_sources(siforms PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tf_print_form5_export.cpp
    ${CMAKE_CURRENT_LIST_DIR}/u_relatorioexportar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/u_relatorioexportar.h)
target_link_libraries(siforms PUBLIC sixlsx sioffice)

si_add_test(tst_forms_exportexcel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_forms_exportexcel.cpp
    LIBS siforms siuitestsupport sitestsupport)
si_add_test(tst_forms_exportdialog
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_forms_exportdialog.cpp
    LIBS siforms siuitestsupport sitestsupport)
