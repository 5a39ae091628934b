# Regenerates the samples into OUT and compares them byte for byte with the
# committed ones in SAMPLES.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${GENERATOR}" "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sample-generator failed (${result})")
endif()
foreach(name humanoid.obj default.spz mocap.spz)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${name}" "${SAMPLES}/${name}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(SEND_ERROR "${name} differs from samples/${name}: regenerate with "
                       "'sample-generator samples' and commit the result")
  endif()
endforeach()
