# Runs the converter on the bundled legacy sample and passes only when it
# exits with 0 and its output ends with "Done." and a line end.
#   cmake -DPROGRAM=<importVelkDb> -DLEGACY=<directory> -DOUTPUT=<file> -P ConvertSample.cmake
execute_process(
  COMMAND ${PROGRAM} -velb ${LEGACY} -diag ${OUTPUT}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
message(STATUS "${output}")
if(errors)
  message(STATUS "standard error:\n${errors}")
endif()
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "the converter ended with ${result}")
endif()
if(NOT output MATCHES "Done\\.\n$")
  message(FATAL_ERROR "the converter's output does not end with \"Done.\"")
endif()
