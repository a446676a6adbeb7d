# What `cmake --install` puts where, and the Debian packages made from it
# (`./run package`). Programs look for their read-only data at
# <prefix>/share/sardon/data beside <prefix>/bin (see sardon::dataFolder), so
# the layout below is what they expect wherever the prefix is.
#
# Two components, one package each: "programs" (sardon: devtune, sensorlog,
# sitedoc and their data) and "tools" (sardon-tools: the stand-in r7700sim
# with its D-Bus activation, and the data tools). An operator's machine
# installs only the first, so that no session bus there starts a simulator
# claiming the workstation's bus name and ports.

include(GNUInstallDirs)
include(PackageFiles)

set(SARDON_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/sardon/data)
set(SARDON_PROGRAMS_PACKAGE sardon)
set(SARDON_TOOLS_PACKAGE sardon-tools)

set(sardon_window_programs devtune sensorlog)
if(TARGET sitedoc)
    list(APPEND sardon_window_programs sitedoc)
endif()
# The galleries are left out: they show the build tree's own data to developers.
set(sardon_tool_programs r7700sim acpgen acpdump gbasegen gbasedump)

install(TARGETS ${sardon_window_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS ${sardon_tool_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

# Shared data: the source tree's (help pages, the demo installation) and what
# the build generates from it (the demo graphic base, the symbol sheets, the
# demo .acp file), merged into one folder. The programs' first start points
# at the demo data, so it goes with them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${SARDON_INSTALL_DATA} COMPONENT programs)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${SARDON_INSTALL_DATA} COMPONENT programs)

# Desktop menu entries, their icons and what software centres show, one per
# program with a window; the .acp file type that sensorlog opens.
foreach(program ${sardon_window_programs})
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/desktop/sardon-${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/sardon-${program}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT programs)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/metainfo/sardon-${program}.metainfo.xml
                   ${SARDON_PACKAGE_FILES_DIR}/metainfo/ru.kavrel.sardon.${program}.metainfo.xml @ONLY)
    install(FILES ${SARDON_PACKAGE_FILES_DIR}/metainfo/ru.kavrel.sardon.${program}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT programs)
    if(SARDON_PACKAGE_FILES)
        foreach(size ${SARDON_ICON_SIZES})
            install(FILES ${SARDON_PACKAGE_FILES_DIR}/icons/${size}x${size}/sardon-${program}.png
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT programs)
        endforeach()
    endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/mime/sardon.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT programs)

# Manual pages, each in its program's package.
if(SARDON_PACKAGE_FILES)
    foreach(component programs tools)
        if(component STREQUAL "programs")
            set(_programs ${sardon_window_programs})
        else()
            set(_programs ${sardon_tool_programs})
        endif()
        foreach(program ${_programs})
            install(FILES ${SARDON_PACKAGE_FILES_DIR}/man/${program}.1.gz
                    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
        endforeach()
    endforeach()
endif()

# /usr/share/doc/<package>: each package's copyright and changelog.
foreach(component programs tools)
    string(TOUPPER ${component} _upper)
    set(_package ${SARDON_${_upper}_PACKAGE})
    sardon_package_documents(${_package} ${SARDON_PACKAGE_FILES_DIR}/doc/${_package})
    install(FILES ${SARDON_PACKAGE_FILES_DIR}/doc/${_package}/copyright
                  ${SARDON_PACKAGE_FILES_DIR}/doc/${_package}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${_package} COMPONENT ${component})
endforeach()

# D-Bus activation of the installed stand-in. The service file names the
# executable by its absolute path, so it is written when installing, from the
# prefix being installed to (a package's /usr, a test's temporary prefix),
# not from the one configured. A stand-in that activation started ends a
# minute after its last client has gone.
install(CODE "
    set(_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(_dir \"\$ENV{DESTDIR}\${_prefix}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\")
    set(_file \"\${_dir}/${SARDON_R7700_BUS_NAME}.service\")
    message(STATUS \"Installing: \${_file}\")
    file(MAKE_DIRECTORY \"\${_dir}\")
    file(WRITE \"\${_file}\" \"[D-BUS Service]\\nName=${SARDON_R7700_BUS_NAME}\\nExec=\${_prefix}/${CMAKE_INSTALL_BINDIR}/r7700sim -v 0 --exit-when-idle 60\\n\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_file}\")
" COMPONENT tools)

# Everything the packages carry, for a build that makes only them
# (./run package): the programs, the tools, the generated data and files.
add_custom_target(sardon-installed)
add_dependencies(sardon-installed ${sardon_window_programs} ${sardon_tool_programs} demo-gbase sensorlog_demo_acp)
if(SARDON_PACKAGE_FILES)
    add_dependencies(sardon-installed package-files)
endif()
# The help's pictures are made from the programs themselves (tools/help-shots).
if(TARGET help-shots)
    add_dependencies(sardon-installed help-shots)
endif()

# The Debian packages. Their dependencies are read from the shared libraries
# the executables link (dpkg-shlibdeps), and named below for what is loaded
# at run time rather than linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sardon)
set(CPACK_PACKAGE_VENDOR "KAVREL")
set(CPACK_PACKAGE_CONTACT "${SARDON_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs tools)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_TOOLS_DEPENDS programs)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${SARDON_PROGRAMS_PACKAGE})
# The first line is the synopsis; the others wrap within 80 columns.
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
"operator programs for fire-alarm, intrusion and access-control installations
devtune configures the installation's devices through the R7700 operator
workstation, sensorlog records and shows the ADC levels of its loops, sitedoc
shows its floor plans and builds documentation reports from them. The
programs' interface is in Russian.")
# Fonts are loaded at run time, not linked: the printed and painted texts are
# laid out for these metrics. dbus provides the session bus; xdg-open opens
# the help and exported files; Qt's own dialogs are translated from
# qt6-translations-l10n. X11 is drawn by Qt's GUI library itself, Wayland
# natively only with its plugin.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "fonts-liberation, dbus, xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "qt6-wayland")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${SARDON_TOOLS_PACKAGE})
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
"stand-in workstation and data tools for testing the Sardon programs
r7700sim stands in for the R7700 workstation on the D-Bus session bus, with
its ADC service and message server, and starts on demand by D-Bus activation;
it ends once no client has used it for a minute. acpgen and acpdump write and
read .acp data files, gbasegen and gbasedump graphic bases. For testing and
demonstration: not for an operator's machine beside a real workstation.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "dbus")
include(CPack)
