# archive dump of hostile old web forms: each is refused (exit 1, no crash) without a large
# allocation. The allocation cap makes a reservation for nodes that never arrive abort the run.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${FIXTURES}" "${WORK}" --small RESULT_VARIABLE made OUTPUT_QUIET)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "archive-fixtures failed (${made})")
endif()
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:max_allocation_size_mb=64:allocator_may_return_null=0")
foreach(name legacy-web-declared-beyond-data legacy-web-count-beyond-data)
    execute_process(COMMAND "${ARCHIVE}" dump "${WORK}/${name}.orvane3d" RESULT_VARIABLE result
        OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result STREQUAL "1" OR NOT out MATCHES "result 0")
        message(FATAL_ERROR "archive dump of ${name} gave '${result}', not a refusal:\n${out}\n${err}")
    endif()
endforeach()
# A sound old web form still dumps.
execute_process(COMMAND "${ARCHIVE}" dump "${WORK}/legacy-web.orvane3d" RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out MATCHES "nodes 2")
    message(FATAL_ERROR "archive dump of legacy-web gave ${result}:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
