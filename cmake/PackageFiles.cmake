# What a Debian package carries beside the programs and that the build makes:
# manual pages from each program's --help (help2man), PNG icons from the SVG
# ones (rsvg-convert), and the package's changelog and copyright. Made in
# the plain build and whenever installing or packaging; the sanitizer and
# fuzzing builds leave them out (SARDON_PACKAGE_FILES, in PackagingOptions),
# their binaries are never installed.

set(SARDON_PACKAGE_FILES_DIR ${CMAKE_BINARY_DIR}/packaging)

# One line each: what the manual page's NAME section says the program does.
set(sardon_man_summary_devtune "configure the installation's devices through the R7700 workstation")
set(sardon_man_summary_sensorlog "record and show the ADC levels of the installation's loops")
set(sardon_man_summary_sitedoc "show the installation's floor plans and build reports from them")
set(sardon_man_summary_r7700sim "stand-in for the R7700 workstation on the D-Bus session bus")
set(sardon_man_summary_acpgen "write a realistic .acp data file")
set(sardon_man_summary_acpdump "list the records of an .acp data file")
set(sardon_man_summary_gbasegen "write a graphic base from its JSON description")
set(sardon_man_summary_gbasedump "print a graphic base")

set(SARDON_ICON_SIZES 16 22 24 32 48 64 128 256)

if(SARDON_PACKAGE_FILES)
    find_program(SARDON_HELP2MAN help2man REQUIRED)
    find_program(SARDON_RSVG_CONVERT rsvg-convert REQUIRED)
    find_program(SARDON_GZIP gzip REQUIRED)
    set(_outputs)

    foreach(program devtune sensorlog sitedoc r7700sim acpgen acpdump gbasegen gbasedump)
        if(NOT TARGET ${program})
            continue()
        endif()
        set(_page ${SARDON_PACKAGE_FILES_DIR}/man/${program}.1)
        # No display and no runtime folder: the help is answered before
        # either is needed, and the page must not depend on the build machine.
        # A UTF-8 locale keeps the Russian names (help2man's own is C).
        add_custom_command(OUTPUT ${_page}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${SARDON_PACKAGE_FILES_DIR}/man
            COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=XDG_RUNTIME_DIR
                    ${SARDON_HELP2MAN} --locale=C.UTF-8 --no-info --section=1 "--name=${sardon_man_summary_${program}}"
                    --output=${_page} $<TARGET_FILE:${program}>
            COMMAND ${SARDON_GZIP} -9nf ${_page}
            DEPENDS ${program}
            COMMENT "Manual page of ${program}"
            VERBATIM)
        list(APPEND _outputs ${_page}.gz)
    endforeach()

    foreach(program devtune sensorlog sitedoc)
        foreach(size ${SARDON_ICON_SIZES})
            set(_png ${SARDON_PACKAGE_FILES_DIR}/icons/${size}x${size}/sardon-${program}.png)
            set(_svg ${CMAKE_SOURCE_DIR}/packaging/icons/sardon-${program}.svg)
            add_custom_command(OUTPUT ${_png}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${SARDON_PACKAGE_FILES_DIR}/icons/${size}x${size}
                COMMAND ${SARDON_RSVG_CONVERT} --width=${size} --height=${size} --output=${_png} ${_svg}
                DEPENDS ${_svg}
                VERBATIM)
            list(APPEND _outputs ${_png})
        endforeach()
    endforeach()

    add_custom_target(package-files ALL DEPENDS ${_outputs})
endif()

# Each package's changelog and copyright, for /usr/share/doc/<package>.
# Small and cheap: written when configuring.
function(sardon_package_documents package out_dir)
    set(SARDON_PACKAGE ${package})
    file(MAKE_DIRECTORY ${out_dir})
    configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${out_dir}/copyright @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${out_dir}/changelog @ONLY)
    execute_process(COMMAND gzip -9nf ${out_dir}/changelog COMMAND_ERROR_IS_FATAL ANY)
endfunction()
