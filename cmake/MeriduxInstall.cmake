# `make install` (cmake --install) puts the program, its manual page and the
# sample configuration under the prefix; cmake/CompanionInstall.cmake adds
# the companion commands.
include(GNUInstallDirs)

install(TARGETS meridux RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/meridux.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/demo/MERIDUX.CFG
        DESTINATION ${CMAKE_INSTALL_DATADIR}/meridux)

# What an install needs built, and no more: `make install` builds this target
# rather than every test.
add_custom_target(meridux_installed_programs)
add_dependencies(meridux_installed_programs meridux)
