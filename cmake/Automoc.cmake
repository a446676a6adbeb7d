# AUTOMOC only where a target has something for moc.
#
# With AUTOMOC on, every target gets an autogen step and a generated
# mocs_compilation.cpp, compiled like any other file of the target. For a
# target without a single Q_OBJECT that file is empty, yet compiling it loads
# the target's precompiled header (hundreds of megabytes), a few seconds of
# CPU each; most tests, fuzzers, benchmarks and tools are such targets.
#
# sardon_prune_idle_automoc() reads each target's sources, and the header
# beside each source that AUTOMOC would read too, once at configure time, and
# turns AUTOMOC off where none names a moc macro or includes a .moc file.
# A target that gets its first Q_OBJECT is picked up at the next configure;
# until then its link reports the missing vtable (`cmake build` re-runs it).

set(_SARDON_MOC_PATTERN
    "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include[ \t]*[\"<][^\">]*\\.moc[\">]|#include[ \t]*[\"<]moc_")

# True in OUT when FILE exists and names something moc must see.
function(_sardon_file_needs_moc file out)
    set(result FALSE)
    if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
        file(STRINGS ${file} hits REGEX "${_SARDON_MOC_PATTERN}" LIMIT_COUNT 1)
        if(hits)
            set(result TRUE)
        endif()
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# True in OUT when TARGET's sources (or the headers AUTOMOC pairs with them)
# need moc, or when a source cannot be read at configure time.
function(_sardon_target_needs_moc target out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(result FALSE)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<")
            set(result TRUE)   # a generator expression: leave it to AUTOMOC
            break()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
        if(NOT EXISTS ${path})
            set(result TRUE)   # generated later: leave it to AUTOMOC
            break()
        endif()
        set(candidates ${path})
        if(path MATCHES "\\.(cpp|cc|cxx|c)$")
            cmake_path(REMOVE_EXTENSION path LAST_ONLY OUTPUT_VARIABLE stem)
            list(APPEND candidates ${stem}.h ${stem}.hpp ${stem}_p.h)
        endif()
        foreach(candidate IN LISTS candidates)
            _sardon_file_needs_moc(${candidate} hit)
            if(hit)
                set(result TRUE)
                break()
            endif()
        endforeach()
        if(result)
            break()
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Called once, after every target exists.
function(sardon_prune_idle_automoc)
    _sardon_compiled_targets(targets)
    set(pruned 0)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(NOT automoc)
            continue()
        endif()
        _sardon_target_needs_moc(${target} needed)
        if(NOT needed)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
            math(EXPR pruned "${pruned} + 1")
        endif()
    endforeach()
    message(STATUS "AUTOMOC off for ${pruned} targets without moc input")
endfunction()
