# Exports the sample humanoid and compares each file's SHA-256 with the one
# it has always had. On its start skeleton (the pose files' own size, bound
# by Guess Bindings) the animation "mocap.spz" with every drawing-command
# option at its default, and the start poses "default.spz" with quick
# commands and v inverted; then rigged in one step (--rig), whose skeleton is
# fitted to the model and performs the poses at its own size. A change of
# the exporter that is meant to change the bytes updates the sums here and
# says why. (The rigged sums changed when --rig began to bind by body parts
# and the export to keep a fitted skeleton's own bone lengths.)
set(expected_animation b68cbcee4bf17b65612c4e59fada9451575ae006c4b7d43be7661ea1c19d2ecb)
set(expected_quick 33e81298980b5515f71be96fb769243c8c3dc2781d26a977f509182d40441897)
set(expected_rigged 1db1c563c10527e217c65dbf1b96221c07c24b7e829e6aa8333acafe3b2019ee)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
# The start-up directory gets the poses and the export's "refskel.bin".
file(COPY "${SAMPLES}/default.spz" "${SAMPLES}/mocap.spz" DESTINATION "${OUT}")
function(export name)
  execute_process(COMMAND "${BATCH}" --open "${SAMPLES}/humanoid.obj" ${ARGN}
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
set(start --select-all --guess-bindings --make-poseable)
export(animation ${start} --export "${OUT}/animation.fm")
export(quick ${start} --export "${OUT}/quick.fm" --poses "${OUT}/default.spz" --quick --invert-v)
export(rigged --rig --export "${OUT}/rigged.fm")
