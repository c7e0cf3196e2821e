# The preview window, its report viewer and the numeric edit control.
target_sources(siforms PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/numedit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/numedit.h
    ${CMAKE_CURRENT_LIST_DIR}/numeditkeymachine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/numeditkeymachine.h
    ${CMAKE_CURRENT_LIST_DIR}/previewlayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/previewlayout.h
    ${CMAKE_CURRENT_LIST_DIR}/reportviewer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reportviewer.h
    ${CMAKE_CURRENT_LIST_DIR}/u_preview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/u_preview.h
    ${CMAKE_CURRENT_LIST_DIR}/preview.qrc)

si_add_test(tst_forms_numeditkeys
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_forms_numeditkeys.cpp LIBS siforms)
si_add_test(tst_forms_numedit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_forms_numedit.cpp LIBS siforms)
si_add_test(tst_forms_previewlayout
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_forms_previewlayout.cpp LIBS siforms)
si_add_test(tst_forms_preview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tst_forms_preview.cpp
    LIBS siforms siuitestsupport)
