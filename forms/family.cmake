# The base form family and the print form, with their helpers and glyphs.
target_sources(siforms PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/dbgrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dbgrid.h
    ${CMAKE_CURRENT_LIST_DIR}/enterkeyrule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/enterkeyrule.h
    ${CMAKE_CURRENT_LIST_DIR}/exitvalidator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exitvalidator.h
    ${CMAKE_CURRENT_LIST_DIR}/formstyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formstyle.h
    ${CMAKE_CURRENT_LIST_DIR}/keypreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keypreview.h
    ${CMAKE_CURRENT_LIST_DIR}/printdialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printdialog.h
    ${CMAKE_CURRENT_LIST_DIR}/printformlang.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printformlang.h
    ${CMAKE_CURRENT_LIST_DIR}/speedbutton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/speedbutton.h
    ${CMAKE_CURRENT_LIST_DIR}/tf_consult_form5.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tf_consult_form5.h
    ${CMAKE_CURRENT_LIST_DIR}/tf_global_form5.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tf_global_form5.h
    ${CMAKE_CURRENT_LIST_DIR}/tf_print_form5.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tf_print_form5.h
    ${CMAKE_CURRENT_LIST_DIR}/tf_single_form5.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tf_single_form5.h
    ${CMAKE_CURRENT_LIST_DIR}/titlesort.cpp
    ${CMAKE_CURRENT_LIST_DIR}/titlesort.h
    ${CMAKE_CURRENT_LIST_DIR}/toolbarpanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toolbarpanel.h
    ${CMAKE_CURRENT_LIST_DIR}/formcreate.h
    ${CMAKE_CURRENT_LIST_DIR}/family.qrc)

si_add_test(tst_forms_family
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_forms_family.cpp
    LIBS siforms siuitestsupport sitestsupport)
si_add_test(tst_forms_printform
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_forms_printform.cpp
    LIBS siforms siuitestsupport sitestsupport)
