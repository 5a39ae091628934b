# Exports the rigged sample humanoid twice (its animation "mocap.spz" with
# every drawing-command option at its default; the start poses "default.spz"
# with quick commands and v inverted) and compares each file's SHA-256 with
# the one it has always had. A change of the exporter that is meant to change
# the bytes updates the sums here and says why.
set(expected_animation d72f492faa5718bd2656026813d05d23dcb8ce1c217e21f7ef6fbe525b421948)
set(expected_quick cfeb69c092aa8f2c2c2026911d374e1a5d71817bdbd4a09f5117fa9aee179d01)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
# The start-up directory gets the poses and the export's "refskel.bin".
file(COPY "${SAMPLES}/default.spz" "${SAMPLES}/mocap.spz" DESTINATION "${OUT}")
function(export name)
  execute_process(COMMAND "${BATCH}" --open "${SAMPLES}/humanoid.obj" --rig
                          --export "${OUT}/${name}.fm" ${ARGN}
                  WORKING_DIRECTORY "${OUT}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the export of ${name}.fm failed (${result}): ${errors}")
  endif()
  file(SHA256 "${OUT}/${name}.fm" sum)
  message(STATUS "${name}.fm: ${sum}")
  if(NOT sum STREQUAL "${expected_${name}}")
    message(SEND_ERROR "${name}.fm has other bytes than before: ${sum}")
  endif()
endfunction()
export(animation)
export(quick --poses "${OUT}/default.spz" --quick --invert-v)
