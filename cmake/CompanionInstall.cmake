# The companion commands under the prefix, each with its manual page, and the
# test that make install puts every file in place.
install(TARGETS meridux-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/meridux-export.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The rules that read its CSV back (hledger, meridux-import).
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/tools/export/meridux-export.rules
        DESTINATION ${CMAKE_INSTALL_DATADIR}/meridux)
add_dependencies(meridux_installed_programs meridux-export)

install(TARGETS meridux-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/meridux-report.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_dependencies(meridux_installed_programs meridux-report)

install(TARGETS meridux-reconcile RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/meridux-reconcile.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_dependencies(meridux_installed_programs meridux-reconcile)

install(TARGETS meridux-close RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/meridux-close.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_dependencies(meridux_installed_programs meridux-close)

install(TARGETS meridux-import RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/meridux-import.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_dependencies(meridux_installed_programs meridux-import)

install(TARGETS meridux-assign RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/meridux-assign.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_dependencies(meridux_installed_programs meridux-assign)

add_test(NAME install.layout
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/install_test.sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_COMMAND})
set_tests_properties(install.layout PROPERTIES LABELS install SKIP_RETURN_CODE 77
                     ENVIRONMENT "LC_ALL=C.UTF-8")
