# Runs one benchmark in its smoke mode (cmake -DBENCH=path -DNAME=name -P):
# it passes when the benchmark ends normally and its last line is its
# "NAME: ratio R (...)" report, whatever R is.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SARDON_BENCH_SMOKE=1 ${BENCH}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result STREQUAL "0")
    message(FATAL_ERROR "bench-${NAME} ended with ${result}")
endif()
string(STRIP "${output}" output)
string(REGEX MATCH "[^\n]+$" last "${output}")
if(NOT last MATCHES "^${NAME}: ratio [0-9.eE+-]+|^${NAME}: ratio (nan|inf)")
    message(FATAL_ERROR "bench-${NAME}: the last line is not its ratio report: ${last}")
endif()
