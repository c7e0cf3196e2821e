# Run by CPack on the staged tree before it is packed: the Debian places of
# what the install leaves plain.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${usr})
    set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
endif()
set(doc ${usr}/${CPACK_SI_DOCDIR})
file(COPY_FILE ${CPACK_SI_DEBIAN_COPYRIGHT} ${doc}/copyright)
file(COPY_FILE ${CPACK_SI_DEBIAN_CHANGELOG} ${doc}/changelog)
file(GLOB pages ${usr}/${CPACK_SI_MANDIR}/man*/*.[0-9])
foreach(file ${doc}/changelog ${pages})
    # -n: no name or time in the header, so the same input packs the same.
    execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${file} failed")
    endif()
endforeach()
