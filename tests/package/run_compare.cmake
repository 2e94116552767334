# Runs PROGRAM and compares its standard output with the file EXPECTED.
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
file(READ ${EXPECTED} expected)
if(rc OR NOT out STREQUAL expected)
  message(FATAL_ERROR "status ${rc}, output:\n${out}\nexpected:\n${expected}")
endif()
