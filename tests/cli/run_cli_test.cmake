# Runs TOOL with ARGS (joined by "|") and checks the exit status (STATUS) and the standard
# output: equal to the file OUTPUT, or matching the regular expression PATTERN.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${TOOL} ${args}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\noutput:\n${output}\nerrors:\n${errors}")
endif()
if(OUTPUT)
  file(READ "${OUTPUT}" expected)
  if(NOT "${output}" STREQUAL "${expected}")
    message(FATAL_ERROR "output differs from ${OUTPUT}:\n--- got\n${output}--- expected\n${expected}")
  endif()
endif()
if(NOT "${PATTERN}" STREQUAL "")
  if(NOT "${output}" MATCHES "${PATTERN}")
    message(FATAL_ERROR "output does not match ${PATTERN}:\n${output}")
  endif()
endif()
