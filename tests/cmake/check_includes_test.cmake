# Runs cmake/check_includes.cmake on the tree TREE and fails unless it ends as EXPECT says:
# "pass", or a failure whose message contains EXPECT.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${TREE} -P ${CHECK}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(EXPECT STREQUAL "pass")
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the check failed on a clean tree ${TREE}:\n${_err}")
  endif()
else()
  if(_rc EQUAL 0)
    message(FATAL_ERROR "the check passed ${TREE}, which it must fail")
  endif()
  # CMake wraps a long message: compare with every run of white space as one space.
  string(REGEX REPLACE "[ \t\r\n]+" " " _flat "${_err}")
  string(FIND "${_flat}" "${EXPECT}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "the check failed ${TREE} without the line \"${EXPECT}\":\n${_err}")
  endif()
endif()
