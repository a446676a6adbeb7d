# How the build is packaged; read before any target is made.
#
# SARDON_DISTRIBUTION_FLAGS=ON builds with the compiler and linker flags the
# distribution builds its own packages with (dpkg-buildflags, all hardening
# features on: stack protector, fortified functions, read-only relocations,
# immediate binding, position-independent executables). ./run package sets it
# for the build its .deb files are made from; the everyday builds keep their
# own flags, so that their compiler cache stays shared.

option(SARDON_DISTRIBUTION_FLAGS "Build with the flags of dpkg-buildflags (hardening)" OFF)

if(SARDON_DISTRIBUTION_FLAGS)
    find_program(SARDON_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${SARDON_DPKG_BUILDFLAGS} --get ${kind}
                        OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set(_sardon_${kind} "${_flags}")
    endforeach()
    string(APPEND CMAKE_C_FLAGS " ${_sardon_CPPFLAGS} ${_sardon_CFLAGS}")
    string(APPEND CMAKE_CXX_FLAGS " ${_sardon_CPPFLAGS} ${_sardon_CXXFLAGS}")
    foreach(kind EXE SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${_sardon_LDFLAGS}")
    endforeach()
    message(STATUS "Distribution flags: ${CMAKE_CXX_FLAGS} | ${_sardon_LDFLAGS}")
endif()

# The manual pages, PNG icons and package documents (PackageFiles.cmake).
if(SARDON_SANITIZE OR SARDON_FUZZ)
    set(_sardon_package_files_default OFF)
else()
    set(_sardon_package_files_default ON)
endif()
option(SARDON_PACKAGE_FILES "Make the manual pages, PNG icons and package documents" ${_sardon_package_files_default})

# The packages' maintainer, as the Maintainer field and the changelog name
# them. A project address, not a person's: set it when packaging elsewhere.
set(SARDON_MAINTAINER "Sardon developers <sardon@kavrel.ru>" CACHE STRING
    "Maintainer of the Debian packages, \"Name <address>\"")

