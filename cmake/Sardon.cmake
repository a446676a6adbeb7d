# Project-wide compile settings and helpers for tests, benchmarks and fuzzers.

add_compile_options(-Wall -Wextra)
# Qt's string literals are UTF-8; keep QString(const char*) conversions explicit.
add_compile_definitions(QT_USE_QSTRINGBUILDER)

if(SARDON_FUZZ)
    # Instrument every library for coverage so the fuzzer sees inside them.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(SARDON_SANITIZE)
    # -O1 and line tables only: what the sanitizers' reports need (a stack
    # with file and line), at half the compile time of -O2 -g with the
    # instrumentation on. They come after the build type's flags, so they win.
    add_compile_options(-O1 -g1)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# lld links the large Qt test executables several times faster than the
# default linker; the build does not depend on it.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" SARDON_HAVE_LLD)
if(SARDON_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

include(Precompiled)
include(Automoc)

# Everything the build produces that is run by hand lands in bin/, so that the
# executables find data/ beside them (see sardon::programFolder).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# sardon_test_target(TARGET): compiles TARGET as test code (see Precompiled.cmake).
function(sardon_test_target name)
    target_compile_options(${name} PRIVATE ${SARDON_TEST_COMPILE_OPTIONS})
    # GoogleTest's macro GTEST_HAS_PTHREAD is part of the test header's state.
    target_link_libraries(${name} PRIVATE GTest::gtest)
    set_target_properties(${name} PROPERTIES SARDON_PCH test)
endfunction()

# sardon_add_test_library(NAME SOURCES ... LIBS ...)
# Support code that several test executables share, compiled once as test
# code; its folder is on its users' include path.
function(sardon_add_test_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} sardon_test_support)
    target_compile_definitions(${name} PRIVATE
        SARDON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SARDON_BINARY_DIR="${CMAKE_BINARY_DIR}")
    sardon_test_target(${name})
endfunction()

# sardon_add_test(NAME [GUI] SOURCES ... LIBS ...)
# One GoogleTest executable with a QCoreApplication (QApplication with GUI);
# every case is registered with ctest on its own so that `ctest -R Suite` runs
# one area.
function(sardon_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_GUI)
        set(main sardon_test_main_gui)
    else()
        set(main sardon_test_main_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} sardon_test_support GTest::gtest GTest::gmock)
    sardon_test_target(${name})
    target_compile_definitions(${name} PRIVATE
        SARDON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SARDON_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # NO_PRETTY_VALUES: a parameterised case is named by its index or by the
    # name its suite gives it, never by a dump of its parameter's bytes.
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SARDON_NO_SHELL_OPEN=1"
                   TIMEOUT 120)
endfunction()

# sardon_add_bench(NAME SOURCES ... LIBS ...)
# Target bench-NAME, run by `./run bench NAME`; its last output line is
# "NAME: ratio R (figures)". The test BenchSmoke.NAME runs it with
# SARDON_BENCH_SMOKE=1 (sizes from bench/bench_smoke.h's BenchSize).
function(sardon_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench-${name} ${ARG_SOURCES})
    set_target_properties(bench-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(bench-${name} PRIVATE ${ARG_LIBS})
    target_compile_definitions(bench-${name} PRIVATE
        SARDON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SARDON_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_include_directories(bench-${name} PRIVATE ${CMAKE_SOURCE_DIR})
    # A benchmark that no longer runs is a fault the tests must show: each one
    # runs once, shrunk to about a second (bench/bench_smoke.h), for its end
    # and its report, never for its figure.
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    add_test(NAME BenchSmoke.${name}
        COMMAND ${CMAKE_COMMAND} -DBENCH=$<TARGET_FILE:bench-${name}> -DNAME=${name}
            -P ${CMAKE_SOURCE_DIR}/cmake/BenchSmoke.cmake
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    # One at a time: some make their input files in the shared folder.
    set_tests_properties(BenchSmoke.${name} PROPERTIES TIMEOUT 120 RESOURCE_LOCK sardon-bench-folder
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SARDON_NO_SHELL_OPEN=1")
endfunction()

# sardon_add_fuzzer(NAME SOURCES ... LIBS ... [SMOKE_RUNS N])
# The sources define LLVMFuzzerTestOneInput. With SARDON_FUZZ (clang) this
# builds fuzz-NAME for libFuzzer (`./run fuzz NAME`); otherwise it builds
# fuzz-smoke-NAME, which feeds the same entry point seeded random inputs and
# runs as an ordinary test (under the sanitizers in `./run test --sanitize`).
function(sardon_add_fuzzer name)
    cmake_parse_arguments(ARG "" "SMOKE_RUNS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SMOKE_RUNS)
        set(ARG_SMOKE_RUNS 2000)
    endif()
    if(SARDON_FUZZ)
        add_executable(fuzz-${name} ${ARG_SOURCES})
        set_target_properties(fuzz-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        target_compile_options(fuzz-${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(fuzz-${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(fuzz-${name} PRIVATE ${ARG_LIBS})
    else()
        add_executable(fuzz-smoke-${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_smoke_main.cpp)
        set_target_properties(fuzz-smoke-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        target_link_libraries(fuzz-smoke-${name} PRIVATE ${ARG_LIBS})
        add_test(NAME FuzzSmoke.${name} COMMAND fuzz-smoke-${name} ${ARG_SMOKE_RUNS})
        set_tests_properties(FuzzSmoke.${name} PROPERTIES TIMEOUT 300)
    endif()
endfunction()
