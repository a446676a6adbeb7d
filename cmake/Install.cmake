# What `cmake --install` puts where, and the Debian package made from it
# (`./run package`). Programs look for their read-only data at
# <prefix>/share/sardon/data beside <prefix>/bin (see sardon::dataFolder), so
# the layout below is what they expect wherever the prefix is.

include(GNUInstallDirs)

set(SARDON_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/sardon/data)

# The programs, the stand-in for the workstation and the data tools. The
# galleries are left out: they show the build tree's own data to developers.
set(sardon_installed_programs devtune sensorlog r7700sim acpgen acpdump gbasegen gbasedump)
if(TARGET sitedoc)
    list(APPEND sardon_installed_programs sitedoc)
endif()
install(TARGETS ${sardon_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Shared data: the source tree's (help pages, the demo installation) and what
# the build generates from it (the demo graphic base, the symbol sheets, the
# demo .acp file), merged into one folder.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${SARDON_INSTALL_DATA})
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${SARDON_INSTALL_DATA})

# Desktop menu entries and their icons, one per program with a window.
foreach(program devtune sensorlog sitedoc)
    if(program STREQUAL "sitedoc" AND NOT TARGET sitedoc)
        continue()
    endif()
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/desktop/sardon-${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/sardon-${program}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()

# D-Bus activation of the installed stand-in. The service file names the
# executable by its absolute path, so it is written when installing, from the
# prefix being installed to (a package's /usr, a test's temporary prefix),
# not from the one configured.
install(CODE "
    set(_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(_dir \"\$ENV{DESTDIR}\${_prefix}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\")
    set(_file \"\${_dir}/${SARDON_R7700_BUS_NAME}.service\")
    message(STATUS \"Installing: \${_file}\")
    file(MAKE_DIRECTORY \"\${_dir}\")
    file(WRITE \"\${_file}\" \"[D-BUS Service]\\nName=${SARDON_R7700_BUS_NAME}\\nExec=\${_prefix}/${CMAKE_INSTALL_BINDIR}/r7700sim -v 0\\n\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_file}\")
")

# The Debian package. Its dependencies are read from the shared libraries
# the executables link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sardon)
set(CPACK_PACKAGE_VENDOR "KAVREL")
set(CPACK_PACKAGE_CONTACT "Sardon developers <sardon@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Operator workstation programs for fire-alarm, intrusion and access-control installations")
set(CPACK_PACKAGE_DESCRIPTION
    "devtune configures the installation's devices, sensorlog records and shows the ADC levels of its
loops, sitedoc documents its floor plans. r7700sim stands in for the R7700 workstation and starts
on demand by D-Bus activation; acpgen, acpdump, gbasegen and gbasedump make and read test data.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts are loaded at run time, not linked: the printed and painted texts
# are laid out for these metrics. dbus provides the session bus.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, dbus")
set(CPACK_STRIP_FILES ON)
include(CPack)
