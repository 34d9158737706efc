# Runs the floor checker on a probe; passes only when the checker refuses it
# with EXPECT among its reasons, or accepts it when EXPECT is empty.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${MANIFEST} -DCHECK=${CHECK} -DNM=${NM} -DPROBE=${PROBE} -P ${CHECKER}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The checker refused the probe:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "The checker accepted the probe, expected: ${EXPECT}")
endif()
string(FIND "${output}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The checker refused the probe, but not with: ${EXPECT}\n${output}")
endif()
