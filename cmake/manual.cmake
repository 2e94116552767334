# Writes what `KELTER ARG` prints into OUTPUT: the command's manual page
# (--man-page) and its bash completion (--bash-completion), made from its
# own help texts once it is built. The file is replaced only when whole.
execute_process(COMMAND ${KELTER} ${ARG} OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "${KELTER} ${ARG} failed: ${rc}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
