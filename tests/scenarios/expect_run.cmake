# Runs `robo run ARGS --content CONTENT` in the scenarios folder and checks the
# exit status (STATUS) and that the output and error streams together match REGEX.
get_filename_component(here ${CMAKE_SCRIPT_MODE_FILE} DIRECTORY)
execute_process(COMMAND ${ROBO} run ${ARGS} --content ${CONTENT} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err WORKING_DIRECTORY ${here})
set(all "${out}${err}")
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "expected status ${STATUS}, got ${status}:\n${all}")
endif()
if(NOT all MATCHES "${REGEX}")
  message(FATAL_ERROR "the output does not match '${REGEX}':\n${all}")
endif()
