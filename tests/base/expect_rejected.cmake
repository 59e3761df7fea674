# Runs COMPILER with FLAGS (a list) on SOURCE; succeeds only when it fails with MESSAGE in its output.
execute_process(COMMAND ${COMPILER} ${FLAGS} ${SOURCE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "accepted ${SOURCE}; expected: ${MESSAGE}")
endif()
string(FIND "${output}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "rejected ${SOURCE} without \"${MESSAGE}\":\n${output}")
endif()
